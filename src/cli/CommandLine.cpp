// SPDX-License-Identifier: Apache-2.0
#include "cli/CommandLine.h"

#include "Version.h"

#include <algorithm>
#include <string_view>
#include <utility>

// Turns the arguments after the program's name into a CommandLine, or into the reason they are not
// one, and holds the help and version texts. parse works in stages: help and version first, then
// the single form of the removal step, then scan with its options, and last the rules on which
// options go together. Those rules wait until the loop has ended, so that the order of the options
// does not matter: "--volume X --image Y" is taken as "--image Y --volume X" is. The first fault
// found ends the parse.
CommandLine::Parsed CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    // Every failure leaves through here with no options and a reason. The successful returns carry
    // the options and an empty reason, so a caller can tell the two apart by either one.
    const auto fail = [](std::string why) { return Parsed{std::nullopt, std::move(why)}; };

    // Has to come before the calls of front() below, which are undefined on an empty vector.
    if (arguments.empty()) {
        return fail("no command given");
    }
    // Asked for anywhere, help and the version are all that is done.
    for (const auto& [option, action] : {std::pair{"--help", Action::Help},
                                         {"-h", Action::Help},
                                         {"--version", Action::Version}}) {
        // The whole line is searched for one option before the next is tried, so "--version
        // --help" gives Help. Values are searched as well: "scan --root -h" gives Help, not a
        // directory named "-h".
        if (std::find(arguments.begin(), arguments.end(), option) != arguments.end()) {
            commandLine.action = action;
            return Parsed{commandLine, {}};
        }
    }
    // The size is tested first, because the tests after it read elements 1 to 3. Only the separate
    // form of --root is taken here: with "--root=DIR PATH" there are three arguments instead of
    // four, and the usage line is the answer. The order is fixed too, and no scan option can be
    // added.
    if (arguments.front() == removeFromVolumeCommand) {
        // One form only: it is a step, not a scan.
        if (arguments.size() != 4 || arguments[1] != "--root" || arguments[2].empty() ||
            arguments[3].empty()) {
            return fail(std::string("usage: ") + removeFromVolumeCommand + " --root DIR PATH");
        }
        commandLine.action = Action::RemoveFromVolume;
        // roots is shared with scan, where it can hold several; here it is exactly one directory,
        // the one that finding belongs to.
        commandLine.roots = {arguments[2]};
        commandLine.finding = arguments[3];
        return Parsed{commandLine, {}};
    }
    // The command has to be the first argument: "--json scan" fails with unknown command '--json',
    // although both words are known.
    if (arguments.front() != "scan") {
        return fail("unknown command '" + arguments.front() + "'");
    }
    // "--root DIR" or "--root=DIR": the value, or none when it is missing or empty.
    const auto valueOf = [&](std::size_t& i,
                             std::string_view option) -> std::optional<std::string> {
        // Bound before i moves, so it stays the option itself while arguments[i] becomes its
        // value.
        const std::string& argument = arguments[i];
        if (argument == option) {
            // Moves the caller's i onto the value, so that the loop goes on after it: for "scan
            // --root /mnt --json", i goes from 1 to 2 here and to 3 by the loop's own step. The
            // end is tested first, so a trailing "--root" reads nothing past the vector. A value
            // may start with a dash: "--root --json" takes "--json" as the directory.
            if (++i == arguments.size() || arguments[i].empty()) {
                return std::nullopt;
            }
            return arguments[i];
        }
        // Relies on isOption having matched: the argument is then the option, an '=' and the rest,
        // so the start is never past the end and substr cannot throw. "--root=/mnt" skips 6 + 1
        // characters and leaves "/mnt"; "--root=" leaves an empty string, which becomes none. A
        // second '=' stays in the value.
        std::string value = argument.substr(option.size() + 1);
        return value.empty() ? std::nullopt : std::optional(std::move(value));
    };
    // The character after the name must be '=', or a longer name would pass for a shorter one:
    // "--rootdir" starts with "--root" but has a 'd' there, so it goes on to be refused as
    // unknown.
    const auto isOption = [](const std::string& argument, std::string_view option) {
        return argument == option ||
               (argument.starts_with(option) && argument.size() > option.size() &&
                argument[option.size()] == '=');
    };
    // Starts at 1, past "scan". The plain flags may be repeated to no effect. An option whose
    // value is a separate argument moves i once more inside the body, through valueOf.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--json") {
            commandLine.json = true;
        } else if (argument == "--remove") {
            commandLine.remove = true;
        } else if (argument == "--traces") {
            commandLine.traces = true;
        } else if (argument == "--all-apps") {
            commandLine.allApps = true;
        } else if (argument == "--case-sensitive") {
            commandLine.caseSensitive = true;
        } else if (argument == "--with-volume") {
            commandLine.withVolume = true;
        } else if (isOption(argument, "--root")) {
            auto root = valueOf(i, "--root");
            if (!root) {
                return fail("--root needs a directory");
            }
            // The order given is kept and duplicates are not dropped: "--root /a --root /a" makes
            // two roots, which is enough for namesVolumes to be true.
            commandLine.roots.push_back(std::move(*root));
        } else if (isOption(argument, "--image")) {
            auto image = valueOf(i, "--image");
            // An empty field means the option has not been given yet. That holds because valueOf
            // never returns an empty string. The message then depends on which half failed: no
            // value, or a second one.
            if (!image || !commandLine.image.empty()) {
                return fail(image ? "--image is given once" : "--image needs an image or a disk");
            }
            commandLine.image = std::move(*image);
        } else if (isOption(argument, "--volume")) {
            auto volume = valueOf(i, "--volume");
            // Same rule as for --image: a second value is refused rather than replacing the first.
            if (!volume || !commandLine.volume.empty()) {
                return fail(volume ? "--volume is given once" : "--volume needs a name or a UUID");
            }
            commandLine.volume = std::move(*volume);
        } else if (isOption(argument, "--password-file")) {
            auto file = valueOf(i, "--password-file");
            // "-" passes as an ordinary value and is stored as it is; nothing is opened or read
            // while parsing.
            if (!file || !commandLine.passwordFile.empty()) {
                return fail(file ? "--password-file is given once"
                                 : "--password-file needs a file, or - for standard input");
            }
            commandLine.passwordFile = std::move(*file);
        } else {
            // A stray word ends here as well: "scan /mnt" is refused as unknown option '/mnt',
            // since a directory is taken only through --root.
            return fail("unknown option '" + argument + "'");
        }
    }
    // The first of the rules across options. Past it, at most one of image and roots is set, which
    // the rules below build on. Their order decides which message is shown when several are
    // broken: "--image A --root B --case-sensitive" is answered here.
    if (!commandLine.image.empty() && !commandLine.roots.empty()) {
        return fail("--image and --root examine one or the other: give them in separate runs");
    }
    // Catches --volume beside --root too, since image is then empty: a root is already one volume,
    // with nothing to choose from.
    if (!commandLine.volume.empty() && commandLine.image.empty()) {
        return fail("--volume needs --image");
    }
    if (!commandLine.passwordFile.empty() && commandLine.image.empty()) {
        return fail("--password-file needs --image");
    }
    // True for one or more roots or for a single image, never for both at once; false means that
    // this machine is scanned.
    const bool examinesVolumes = !commandLine.roots.empty() || !commandLine.image.empty();
    // On a running Mac the registry knows every application wherever it is,
    // and a walk of the whole machine would stop at each of its mounts.
    if (commandLine.allApps && !examinesVolumes) {
        return fail("--all-apps needs --root or --image: on this machine the registry knows "
                    "every application");
    }
    // A scan of this machine has no volume that its lines could name.
    if (commandLine.withVolume && !examinesVolumes) {
        return fail("--with-volume needs --root or --image");
    }
    // Asks for roots rather than examinesVolumes, so --image is refused here as well: an image's
    // volumes are matched by their own rule, which leaves nothing to choose.
    if (commandLine.caseSensitive && commandLine.roots.empty()) {
        return fail("--case-sensitive needs --root");
    }
    // scan never sets action, so it still has the value a new CommandLine starts with.
    return Parsed{commandLine, {}};
}

// Several roots need their names so that the lines can be told apart. An image counts even if it
// turns out to hold one volume, since the command line does not tell how many there are. A single
// root is named only on request: "scan --root /a" gives false, and adding --with-volume or a
// second --root gives true.
bool CommandLine::namesVolumes() const
{
    return withVolume || roots.size() > 1 || !image.empty();
}

const char* CommandLine::usage()
{
    // A raw string, so the escapes the text describes, such as \n and \xHH, are printed as typed
    // instead of becoming characters. Nothing ties it to parse: an option added, renamed or
    // restricted there has to be changed here by hand. The removal step that parse also takes is
    // not among the forms listed.
    return R"(Usage: wirelurker-cli scan [--root DIR]... [OPTION]...
  or:  wirelurker-cli scan --image PATH [--volume NAME|UUID] [--password-file FILE]
                           [OPTION]...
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
               an AppleDouble "._" file). Given more than once, the volumes are
               examined in turn, in the order given, and each line of the
               report says which volume it belongs to (see below). Names in
               an application bundle match as on a Mac volume by default:
               where the exact name is missing, one that differs only in case
               or Unicode normalisation is taken ("macos" for "MacOS"). A
               mounted HFS+ volume is left to its driver, which compares names
               by the volume's own rule
  --case-sensitive  with --root: the volumes keep to bytes in their names (a
               copy of a case-sensitive HFSX or APFS volume): only exact names
               match
  --image PATH
               examine the Mac volumes of a disk image or disk without mounting
               it: a raw image (dd), a split raw image (by its first segment,
               .001), an E01, a VMDK or VHD image, or a disk's device such as
               /dev/sdb, opened read-only. The volumes are found through its
               partition map (GPT, Apple Partition Map, MBR) or, without one,
               in the image itself: each HFS+ or HFSX volume, and each volume
               of an APFS container. A macOS volume group (10.15 and later: a
               system and a data volume of one container) is one volume, named
               'APFS volume group "Macintosh HD"' after its system volume and
               scanned as the Mac shows it: the data volume at
               /System/Volumes/Data and in every folder the system volume's
               /usr/share/firmlinks names (/Applications, /Users, /Library,
               /usr/local, ...), its findings reported at those paths; when
               one of the two cannot be read (a FileVault data volume left
               locked), the group is named on standard error and not scanned.
               Each is scanned in turn as --root scans a mounted volume, with
               the names matched as that volume matches them (HFSX and
               case-sensitive APFS keep case), a file counted as
               hidden by a dot name, the Finder's invisible flag or the
               UF_HIDDEN flag, and files the Mac compressed read as their
               content. Every line of the report begins with IMAGE: VOLUME and a
               tab (VOLUME as in 'partition 3 "Container", APFS volume
               "Macintosh HD"'; without a partition map, only the volume), and
               every JSON object's "volume" is that text. An encrypted
               (FileVault) volume is named on standard error and left unless
               its password is given with --password-file, and so is a volume
               whose files are only in its snapshots (a Time Machine backup); an
               entry the image's structures do not let be read is named there
               too, and the rest of the volume is scanned. Nothing is ever
               written to the image, so --remove is refused: mount the volume
               read-write and use --root, or start the Mac. A UDIF .dmg is not
               read: 'qemu-img convert -f dmg -O raw IMAGE.dmg IMAGE.raw'
               converts it
  --volume NAME|UUID
               with --image: examine only the volumes of that name, or the
               APFS volume of that UUID; a volume group answers to the name
               and the UUID of either of its volumes
  --password-file FILE
               with --image: unlock the image's encrypted (FileVault) APFS
               volumes with the password on FILE's first line; with FILE "-",
               the line is read from standard input (typed without echo on a
               terminal), where The Sleuth Kit's library decrypts (one built
               with OpenSSL). A password is never taken on the command line,
               which every user of the machine can read
  --all-apps   with --root or --image: test every application bundle on the
               volume, not only those of /Applications, /System/Applications
               and each ~/Applications: every folder named *.app that holds a
               Contents folder, wherever it lies (Downloads, the Desktop,
               inside another bundle's Contents). The walk follows no link, enters no other
               mount and leaves /Volumes out; the apps found are reported in
               sorted order, each once. When the walk takes more than a second,
               a line on standard error, if it is a terminal, counts the
               folders walked and the bundles tested. Folders it could not read
               or that lie deeper than 512 folders are counted there in one
               line at the end, and their contents are not tested
  --traces     also look for the traces the malware leaves behind (its log and
               lock, downloaded updates, its iPhone payload and data copied from
               an iPhone); they are reported in a fourth category, traces
  --remove     after the scan, remove what it found.
               On this machine: unload the launch daemons (where the system has
               launch control; Linux has none), remove every finding and kill
               every process that runs from one. A link found at a finding is
               removed itself; what it points to is left alone.
               With --root: remove every finding inside the volume; nothing is
               unloaded or killed, since nothing there runs. With several,
               each volume's findings are removed after its scan and before
               the next volume is scanned, and administrator rights are asked
               for at most once in the run: once they could not be had, what
               needs them is left, for permission, on every later volume too.
               No link is followed on the way to a finding or inside it, and no
               other mount is entered: a finding reached through a link or
               holding another mount (or, on a volume, itself a link) is left
               refused, and one whose folders changed since the scan is left
               with that reason. Administrator rights are asked for (the
               system's own dialog) only where the removal needs them, at most
               once a removal. With them, a volume's findings are removed only
               when DIR is the root of a mount of none of this machine's own
               file systems, and a bundle only when none of it is the user's
               to change; what root will not take is left refused.
  --json       print one JSON object instead: each category found, in scan
               order, with the array of its paths; with --remove, an object
               {"findings": [...]} with, for each finding, its "category", its
               "path" and its "status": "removed", "left" (with a "reason":
               "refused", "vanished", "changed since the scan", "permission" or
               "error") or "kept" (the removal stopped before it: authorization
               refused). The output is always valid UTF-8: a path that is not
               UTF-8 has each byte that is not part of a UTF-8 character written
               as the escape of U+DC00 plus the byte, \udc80 to \udcff, which
               gives the byte back (Python: os.fsencode of the decoded string).
               With several volumes or an image, one such object a line (JSON
               Lines), each beginning with "volume", the DIR it reports on as
               given (or IMAGE: VOLUME); a volume that could not be examined
               has {"volume": DIR, "error": REASON} instead
  --with-volume
               name the volume on each line even with a single --root, as with
               several: for scripts that examine one volume a run and gather
               the lines of many
  -h, --help   show this help
  --version    show the version

Without --json, one line per finding: CATEGORY<TAB>PATH, in scan order
(malicious, suspicious, apps, traces). Control characters and backslashes in
a path are written as C escapes (\n, \t, \\, \xHH). Nothing found prints
nothing. With --remove each line has a third field, removed, left or kept, and
after left a fourth, the reason. When a trace shows that an iPhone was
attacked, one more line says so. With several volumes, each line begins with
the volume's DIR as given, escaped the same way, and a tab:
DIR<TAB>CATEGORY<TAB>PATH.

Exit status: 0 nothing found (or, with --remove, nothing left), 1 something
found (or left, or still running from a finding), 2 bad usage or an error
("authorization refused" when the administrator dialog was refused, "no
administrator dialog available on this system", "helper failed"; with --image,
an image or volume that could not be read, or an entry of one). With several
volumes, the worst of theirs: 2 before 1 before 0.
)";
}

// Ends with its own newline, as usage does, so both can be written out as they are.
std::string CommandLine::version()
{
    return std::string("wirelurker-cli ") + wirelurkerVersion + "\n";
}
