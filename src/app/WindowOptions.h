// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the window program's command line asks for, read before Qt starts so
// that help, the version and bad usage are answered with no display at all.
// Qt's own documented options (-platform NAME, -display DISPLAY, -style
// STYLE, ...) are let through for Qt to take; anything else is refused, as
// wirelurker-cli refuses what it does not know.
struct WindowOptions {
    enum class Action { OpenWindow, Help, Version };

    Action action = Action::OpenWindow;
    // Qt's -display: the X display to open the window on; empty for DISPLAY.
    std::string display;

    // The options, or the reason the command line is not one.
    struct Parsed;
    // The arguments after the program's name.
    static Parsed parse(const std::vector<std::string>& arguments);

    static const char* usage();
    // "wirelurker-scanner VERSION", a line of its own.
    static std::string version();
    // What follows the one line of a usage error, rather than the whole usage.
    static constexpr const char* tryHelp = "Try 'wirelurker-scanner --help'.";
};

struct WindowOptions::Parsed {
    std::optional<WindowOptions> options;
    std::string error;
};
