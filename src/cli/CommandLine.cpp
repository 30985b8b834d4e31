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
    return Parsed{commandLine, {}};
}

const char* CommandLine::usage()
{
    return R"(Usage: wirelurker-cli scan [--root DIR] [--json]
       wirelurker-cli --help

Looks for the WireLurker malware: the files it installs, the leftovers it is
known by, and the applications it has infected.

  --root DIR   examine the Mac file system found at DIR (a mounted Mac volume,
               a copy or a backup) instead of this machine. Paths are looked up
               and reported as that Mac sees them, without DIR, and nothing
               outside DIR is read: links resolve inside it. Each "~" location
               is tested in every home under DIR/Users except Shared.
  --json       print one JSON object instead: each category found, in scan
               order, with the array of its paths
  -h, --help   show this help

Without --json, one line per finding: CATEGORY<TAB>PATH, in scan order
(malicious, suspicious, apps). Control characters and backslashes in a path
are written as C escapes (\n, \t, \\, \xHH). Nothing found prints nothing.

Exit status: 0 nothing found, 1 something found, 2 bad usage or an error.
)";
}
