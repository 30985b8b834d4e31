#include "cli/CommandLine.h"

#include "Version.h"

#include <algorithm>
#include <utility>

CommandLine::Parsed CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    const auto fail = [](std::string why) { return Parsed{std::nullopt, std::move(why)}; };

    if (arguments.empty()) {
        return fail("no command given");
    }
    // Asked for anywhere, help and the version are all that is done.
    for (const auto& [option, action] : {std::pair{"--help", Action::Help},
                                         {"-h", Action::Help},
                                         {"--version", Action::Version}}) {
        if (std::find(arguments.begin(), arguments.end(), option) != arguments.end()) {
            commandLine.action = action;
            return Parsed{commandLine, {}};
        }
    }
    if (arguments.front() == removeFromVolumeCommand) {
        // Only the tool calls this, always in this one form.
        if (arguments.size() != 4 || arguments[1] != "--root" || arguments[2].empty() ||
            arguments[3].empty()) {
            return fail(std::string("usage: ") + removeFromVolumeCommand + " --root DIR PATH");
        }
        commandLine.action = Action::RemoveFromVolume;
        commandLine.root = arguments[2];
        commandLine.finding = arguments[3];
        return Parsed{commandLine, {}};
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
        } else if (argument == "--traces") {
            commandLine.traces = true;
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
    return R"(Usage: wirelurker-cli scan [--root DIR] [--traces] [--remove] [--json]
  or:  wirelurker-cli --help | --version

Looks for the WireLurker malware: the files it installs, the leftovers it is
known by, and the applications it has infected.

  --root DIR   examine the Mac file system found at DIR (a mounted Mac volume,
               a copy or a backup) instead of this machine. Paths are looked up
               and reported as that Mac sees them, without DIR, and nothing
               outside DIR is read: links resolve inside it. Each "~" location
               is tested in every home under DIR/Users except Shared, and a file
               counts as hidden as the Mac's Finder hides it (a dot name, or the
               invisible flag of its FinderInfo, from its extended attribute or
               an AppleDouble "._" file).
  --traces     also look for the traces the malware leaves behind (its log and
               lock, downloaded updates, its iPhone payload and data copied from
               an iPhone); they are reported in a fourth category, traces
  --remove     after the scan, remove what it found.
               On this machine: unload the launch daemons (where the system has
               launch control; Linux has none), delete every finding and kill
               every process that runs from one. A link found at a finding is
               removed itself; what it points to is left alone.
               With --root: delete every finding inside the volume; nothing is
               unloaded or killed, since nothing there runs.
               No link is followed on the way to a finding or inside it, and no
               other mount is entered: a finding reached through a link or
               holding another mount (or, on a volume, itself a link) is left
               refused, and one whose folders changed since the scan is left
               with that reason. Administrator rights are asked for (the
               system's own dialog) only where the removal needs them, at most
               once a removal.
  --json       print one JSON object instead: each category found, in scan
               order, with the array of its paths; with --remove, an object
               {"findings": [...]} with, for each finding, its "category", its
               "path" and its "status": "removed", "left" (with a "reason":
               "refused", "vanished", "changed since the scan", "permission" or
               "error") or "kept" (the removal stopped before it: authorization
               refused). The output is always valid UTF-8: a path that is not
               UTF-8 has each byte that is not part of a UTF-8 character written
               as the escape of U+DC00 plus the byte, \udc80 to \udcff, which
               gives the byte back (Python: os.fsencode of the decoded string)
  -h, --help   show this help
  --version    show the version

Without --json, one line per finding: CATEGORY<TAB>PATH, in scan order
(malicious, suspicious, apps, traces). Control characters and backslashes in
a path are written as C escapes (\n, \t, \\, \xHH). Nothing found prints
nothing. With --remove each line has a third field, removed, left or kept, and
after left a fourth, the reason. When a trace shows that an iPhone was
attacked, one more line says so.

Exit status: 0 nothing found (or, with --remove, nothing left), 1 something
found (or left, or still running from a finding), 2 bad usage or an error
("authorization refused" when the administrator dialog was refused, "no
administrator dialog available on this system", "helper failed").
)";
}

std::string CommandLine::version()
{
    return std::string("wirelurker-cli ") + wirelurkerVersion + "\n";
}
