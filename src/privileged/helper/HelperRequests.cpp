#include "privileged/helper/HelperRequests.h"

#include "WireLurkerScan/HXProcessSweep.h"
#include "WireLurkerScan/HXRemovalPass.h"
#include "WireLurkerScan/HXVolumeRemoval.h"
#include "platform/FileSystem.h"
#include "platform/ProcessTable.h"
#include "platform/SystemLog.h"
#include "privileged/helper/CleanRun.h"

#include <unistd.h>

using platform::FileSystem;
using platform::ProcessTable;
using Operation = HelperProtocol::Request::Operation;

namespace {

// The machine's own file system, as its findings are keyed; a volume's key is
// its root directory, which always starts with "/".
const std::string thisMachine = "this machine";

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

} // namespace

HelperRequests::HelperRequests(platform::SystemLog& log)
    : log_(log)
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
        if (!findings_.isFinding(request.paths.front(), thisMachine)) {
            return refuse(request, "not a finding");
        }
        return remove(FileSystem::machine(), request.paths.front());
    case Operation::RemoveFromVolume:
        return removeFromVolume(request.volume, request.paths.front());
    case Operation::Kill: {
        std::vector<std::string> accepted;
        for (const std::string& finding : request.paths) {
            if (findings_.isFinding(finding, thisMachine)) {
                accepted.push_back(finding);
            } else {
                refuse({Operation::Kill, {}, {finding}}, "not a finding");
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

std::int32_t HelperRequests::unload(const std::string& path)
{
    if (::access(HXRemovalPass::launchControl, F_OK) != 0) {
        return HelperProtocol::noLaunchControl;
    }
    return CleanRun::run({HXRemovalPass::launchControl, "unload", path});
}

std::int32_t HelperRequests::remove(const FileSystem& fileSystem, const std::string& path)
{
    return HelperProtocol::removalCode(fileSystem.remove(path));
}

// The volume is whatever directory the caller names, but not a link to one,
// and only its findings go, looked up inside it: the checks of the
// administrator's own remove-from-volume too.
std::int32_t HelperRequests::removeFromVolume(const std::string& volume, const std::string& path)
{
    const auto checked = HXVolumeRemoval::removeChecked(volume, path, findings_);
    if (!checked.removal) {
        return refuse({Operation::RemoveFromVolume, volume, {path}}, checked.whyRefused);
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
    }
    return left;
}

std::int32_t HelperRequests::refuse(const HelperProtocol::Request& request, const std::string& why)
{
    log_.log("refused: " + printable(HelperProtocol::wordsOf(request)) + " (" + why + ")");
    return HelperProtocol::refused;
}
