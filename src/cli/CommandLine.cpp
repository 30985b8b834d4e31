#include "cli/CommandLine.h"

CommandLine::Parsed CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    const auto fail = [](std::string why) { return Parsed{std::nullopt, std::move(why)}; };

    if (arguments.empty()) {
        return fail("no command given");
    }
    for (const std::string& argument : arguments) {
        if (argument == "-h" || argument == "--help") {
            commandLine.action = Action::Help;
            return Parsed{commandLine, {}};
        }
    }
    if (arguments.front() != "scan") {
        return fail("unknown command '" + arguments.front() + "'");
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--json") {
            commandLine.json = true;
        } else if (argument == "--remove") {
            commandLine.remove = true;
        } else if (argument == "--root" || argument.rfind("--root=", 0) == 0) {
            if (commandLine.root) {
                return fail("--root given twice");
            }
            if (argument == "--root") {
                if (++i == arguments.size()) {
                    return fail("--root needs a directory");
                }
                commandLine.root = arguments[i];
            } else {
                commandLine.root = argument.substr(std::string("--root=").size());
            }
            if (commandLine.root->empty()) {
                return fail("--root needs a directory");
            }
        } else {
            return fail("unknown option '" + argument + "'");
        }
    }
    if (commandLine.remove && commandLine.root) {
        return fail("--remove works on this machine only; it cannot be used with --root");
    }
    return Parsed{commandLine, {}};
}

const char* CommandLine::usage()
{
    return R"(Usage: wirelurker-cli scan [--root DIR] [--json]
       wirelurker-cli scan --remove [--json]
       wirelurker-cli --help

Looks for the WireLurker malware: the files it installs, the leftovers it is
known by, and the applications it has infected.

  --root DIR   examine the Mac file system found at DIR (a mounted Mac volume,
               a copy or a backup) instead of this machine. Paths are looked up
               and reported as that Mac sees them, without DIR, and nothing
               outside DIR is read: links resolve inside it. Each "~" location
               is tested in every home under DIR/Users except Shared.
  --remove     after the scan, remove what it found on this machine: unload the
               launch daemons, delete every finding and kill every process that
               runs from one. Administrator rights are asked for (the system's
               own dialog) only where the removal needs them. A link found at a
               finding is removed itself; what it points to is left alone.
               Not available with --root.
  --json       print one JSON object instead: each category found, in scan
               order, with the array of its paths (with --remove, of objects
               {"path": ..., "removed": true or false})
  -h, --help   show this help

Without --json, one line per finding: CATEGORY<TAB>PATH, in scan order
(malicious, suspicious, apps). Control characters and backslashes in a path
are written as C escapes (\n, \t, \\, \xHH). Nothing found prints nothing.
With --remove each line ends in a third field: <TAB>removed, or <TAB>left when
the finding is still there.

Exit status: 0 nothing found, 1 something found, 2 bad usage or an error.
With --remove: 0 nothing left, 1 a finding is left, 2 bad usage or an error
("authorization refused" when the administrator dialog was refused).
)";
}
