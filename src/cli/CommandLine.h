// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asks for. Parsing is kept apart from running so every
// form of bad usage can be tested on its own.
struct CommandLine {
    enum class Action {
        Scan,
        Help,
        Version,
        // An administrator's step of an offline removal by hand: one finding,
        // removed inside the volume with the helper's own checks.
        RemoveFromVolume,
    };

    Action action = Action::Scan;
    // The Mac volumes to examine, in turn, in the order given; none: this machine.
    std::vector<std::string> roots;
    // A disk image or disk to read the Mac volumes of, without mounting them.
    std::string image;
    // The one volume of the image to examine, by its name or UUID; empty: all.
    std::string volume;
    // Where the password of the image's encrypted volumes is read from: a
    // file, or "-" for standard input; never the command line itself, which
    // every user of the machine can read. Empty: none.
    std::string passwordFile;
    bool json = false;
    // Test every application bundle anywhere on each volume, not only the
    // registry's.
    bool allApps = false;
    // The volumes keep to bytes in their names: a copy of a case-sensitive
    // volume, whose names the Mac does not match case- and
    // normalisation-insensitively.
    bool caseSensitive = false;
    // Say on every line which volume it belongs to, even with one --root.
    bool withVolume = false;
    // Remove what the scan found.
    bool remove = false;
    // Look for the traces the malware leaves behind as well.
    bool traces = false;
    // The finding of RemoveFromVolume.
    std::string finding;

    // Whether each line of the report names its volume: with several roots,
    // with an image (which may hold several), or when asked to.
    bool namesVolumes() const;

    // The parsed command line, or the reason it is not one.
    struct Parsed;
    static Parsed parse(const std::vector<std::string>& arguments);
    static const char* usage();
    // "wirelurker-cli VERSION", a line of its own.
    static std::string version();
    // What follows the one line of a usage error, rather than the whole usage.
    static constexpr const char* tryHelp = "Try 'wirelurker-cli --help'.";

    static constexpr const char* removeFromVolumeCommand = "remove-from-volume";
};

struct CommandLine::Parsed {
    std::optional<CommandLine> commandLine;
    std::string error;
};
