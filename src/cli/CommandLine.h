#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asks for. Parsing is kept apart from running so every
// form of bad usage can be tested on its own.
struct CommandLine {
    enum class Action { Scan, Help };

    Action action = Action::Scan;
    std::optional<std::string> root;
    bool json = false;
    // Remove what the scan found on this machine.
    bool remove = false;

    // The parsed command line, or the reason it is not one.
    struct Parsed;
    static Parsed parse(const std::vector<std::string>& arguments);
    static const char* usage();
};

struct CommandLine::Parsed {
    std::optional<CommandLine> commandLine;
    std::string error;
};
