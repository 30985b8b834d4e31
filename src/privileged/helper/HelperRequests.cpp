// SPDX-License-Identifier: Apache-2.0
#include "privileged/helper/HelperRequests.h"

#include "WireLurkerScan/HXProcessSweep.h"
#include "WireLurkerScan/HXRemovalPass.h"
#include "WireLurkerScan/HXVolumeRemoval.h"
#include "platform/FileSystem.h"
#include "platform/LaunchServices.h"
#include "platform/PathString.h"
#include "platform/ProcessTable.h"
#include "platform/SystemLog.h"
#include "privileged/helper/AsTheCaller.h"
#include "privileged/helper/CleanRun.h"

#include <unistd.h>

#include <algorithm>
#include <map>

using platform::FileSystem;
using platform::ProcessTable;
using Operation = HelperProtocol::Request::Operation;
namespace PathString = platform::PathString;

namespace {

// What the caller's own scan says of a path, one character a path.
enum Verdict : char {
    listed = 'l',           // a finding by its place
    application = 'a',      // a bundle the signs make a finding, none of it the caller's
    takenBefore = 't',      // a bundle of this machine root took: a finding still
    noFinding = 'n',        // nothing the caller's scan reports
    partlyTheCallers = 'p', // a bundle the caller could have dressed up himself
};

// Control characters would let a request forge lines of the log.
std::string printable(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        line += line.empty() ? "" : " ";
        for (const char c : word) {
            line += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
        }
    }
    return line;
}

std::string reasonOf(char verdict, const FileSystem& fileSystem)
{
    if (verdict == partlyTheCallers) {
        return "a bundle partly the caller's: root takes no more of it than he could";
    }
    return fileSystem.isVolume() ? "not a finding of the volume" : "not a finding";
}

} // namespace

HelperRequests::HelperRequests(platform::SystemLog& log, uid_t caller)
    : log_(log)
    , caller_(caller)
    , findings_(&platform::_LSCopyAllApplicationURLs)
{
}

std::int32_t HelperRequests::answer(const HelperProtocol::Request& request)
{
    switch (request.operation) {
    case Operation::Unload:
        if (!HXFindingCheck::isListedLaunchDaemon(request.paths.front())) {
            return refuse(request, "not a listed launch daemon");
        }
        return unload(request.paths.front());
    case Operation::Remove:
        return remove(request.paths.front());
    case Operation::RemoveFromVolume:
        return removeFromVolume(request.volume, request.paths.front());
    case Operation::Kill: {
        const auto why = whyNotTaken(FileSystem::machine(), request.paths);
        std::vector<std::string> accepted;
        for (std::size_t i = 0; i < request.paths.size(); ++i) {
            if (why[i]) {
                refuse({Operation::Kill, {}, {request.paths[i]}}, *why[i]);
            } else {
                accepted.push_back(request.paths[i]);
            }
        }
        // Root cannot say what still runs from a path it would not take: a
        // count for the rest alone would read as nothing left there.
        const std::int32_t left = kill(accepted);
        return accepted.size() == request.paths.size() ? left : HelperProtocol::refused;
    }
    }
    return HelperProtocol::refused;
}

// The caller's scan runs as the caller: it reads what he may read, and what
// the file system holds is parsed with no more rights than his.
std::vector<std::optional<std::string>>
HelperRequests::whyNotTaken(const FileSystem& fileSystem, const std::vector<std::string>& paths)
{
    const bool onThisMachine = !fileSystem.isVolume();
    // Removed, it shows no signs any more; the processes that ran from it
    // may still be killed.
    const auto wasTaken = [&](const std::string& path) {
        return onThisMachine && std::find(taken_.begin(), taken_.end(),
                                          PathString::withoutTrailingSlashes(path)) != taken_.end();
    };
    const auto verdicts = AsTheCaller::run(caller_, [&] {
        std::string out;
        for (const std::string& path : paths) {
            if (wasTaken(path)) {
                out += takenBefore;
                continue;
            }
            const HXFindingCheck::Kind kind = findings_.kindOf(fileSystem, path);
            if (kind == HXFindingCheck::Kind::None) {
                out += noFinding;
            } else if (kind == HXFindingCheck::Kind::Listed) {
                out += listed;
            } else if (caller_ != 0 && fileSystem.userCouldAlter(path)) {
                // (Root asking for himself could take it all himself.)
                out += partlyTheCallers;
            } else {
                out += application;
            }
        }
        return out;
    });
    std::vector<std::optional<std::string>> why;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const char verdict = verdicts && verdicts->size() == paths.size() ? (*verdicts)[i] : 0;
        if (verdict == listed || verdict == application || verdict == takenBefore) {
            if (verdict == application && onThisMachine) {
                taken_.emplace_back(PathString::withoutTrailingSlashes(paths[i]));
            }
            why.emplace_back();
        } else {
            why.push_back(verdict ? reasonOf(verdict, fileSystem)
                                  : std::string("the caller's scan could not run"));
        }
    }
    return why;
}

std::int32_t HelperRequests::unload(const std::string& path)
{
    if (::access(HXRemovalPass::launchControl, F_OK) != 0) {
        return HelperProtocol::noLaunchControl;
    }
    return CleanRun::run({HXRemovalPass::launchControl, "unload", path});
}

std::int32_t HelperRequests::remove(const std::string& path)
{
    const FileSystem& machine = FileSystem::machine();
    if (const auto why = whyNotTaken(machine, {path}).front()) {
        return refuse({Operation::Remove, {}, {path}}, *why);
    }
    const FileSystem::Removal removal = machine.remove(path);
    if (removal == FileSystem::Removal::Removed) {
        note("removed " + printable({path}));
    }
    return HelperProtocol::removalCode(removal);
}

// Only from a volume root may remove from, and only its findings, looked up
// inside it: the checks of the administrator's own remove-from-volume too.
std::int32_t HelperRequests::removeFromVolume(const std::string& volume, const std::string& path)
{
    const auto checked = HXVolumeRemoval::removeChecked(
        volume, path, [&](const FileSystem& mounted, const std::string& finding) {
            return whyNotTaken(mounted, {finding}).front();
        });
    if (!checked.removal) {
        return refuse({Operation::RemoveFromVolume, volume, {path}}, checked.whyRefused);
    }
    if (*checked.removal == FileSystem::Removal::Removed) {
        note("removed " + printable({path}) + " from the volume " + printable({volume}));
    }
    return HelperProtocol::removalCode(*checked.removal);
}

// The user could not look at these processes: root reads each executable
// itself, and pins the process before it judges and kills it.
std::int32_t HelperRequests::kill(const std::vector<std::string>& findings)
{
    if (findings.empty()) {
        return 0;
    }
    ProcessTable& table = ProcessTable::machine();
    std::int32_t left = 0;
    std::map<std::string, int> killedUnder;
    for (const ProcessTable::ProcessId id : table.processIds()) {
        if (id < 1 || id == ::getpid()) {
            continue;
        }
        const auto process = table.open(id);
        const auto seen = process ? process->executablePath() : std::nullopt;
        if (!seen ||
            !HXProcessSweep::liesUnderAny(HXProcessSweep::withoutDeletedMark(*seen), findings)) {
            continue;
        }
        const auto pinned = process->pinnedExecutablePath();
        if (!pinned || !HXProcessSweep::liesUnderAny(*pinned, findings)) {
            continue;
        }
        using Signal = ProcessTable::Process::Signal;
        const Signal signal = process->kill();
        left += signal == Signal::StillRunning || signal == Signal::NotPermitted;
        if (signal != Signal::NotPermitted) {
            for (const std::string& finding : findings) {
                killedUnder[finding] += HXProcessSweep::liesUnder(*pinned, finding);
            }
        }
    }
    for (const auto& [finding, count] : killedUnder) {
        if (count > 0) {
            note("killed " + std::to_string(count) + (count == 1 ? " process" : " processes") +
                 " under " + printable({finding}));
        }
    }
    return left;
}

std::int32_t HelperRequests::refuse(const HelperProtocol::Request& request, const std::string& why)
{
    log_.log("refused: " + printable(HelperProtocol::wordsOf(request)) + " (" + why + ")");
    return HelperProtocol::refused;
}

void HelperRequests::note(const std::string& what)
{
    log_.log(what + " for uid " + std::to_string(caller_));
}
