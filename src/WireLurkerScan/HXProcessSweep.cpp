// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/HXProcessSweep.h"

#include "formats/Utf8.h"
#include "platform/PathString.h"
#include "platform/Service.h"

#include <algorithm>

using platform::ProcessTable;
namespace PathString = platform::PathString;

namespace {

constexpr std::string_view deletedMark = " (deleted)";

// Where a process runs from: its bundle, or its executable path when it has
// no bundle and its task information can be read; none when neither gives a
// non-empty UTF-8 path.
std::optional<std::string> processPath(ProcessTable::Process& process)
{
    auto path = process.applicationBundlePath();
    if (!path || path->empty()) {
        if (!process.taskInformationReadable()) {
            return std::nullopt;
        }
        path = process.executablePath();
    }
    if (!path || path->empty() || !formats::isValidUtf8(*path)) {
        return std::nullopt;
    }
    return path;
}

} // namespace

HXProcessSweep::Outcome HXProcessSweep::sweep(const std::vector<std::string>& findings)
{
    return sweep(platform::Service<ProcessTable>::current(), findings);
}

HXProcessSweep::Outcome HXProcessSweep::sweep(ProcessTable& table,
                                              const std::vector<std::string>& findings)
{
    Outcome outcome;
    for (const ProcessTable::ProcessId id : table.processIds()) {
        // To a POSIX kill, zero and negative ids mean groups of processes, not a single one.
        if (id < 1) {
            continue;
        }
        const std::unique_ptr<ProcessTable::Process> process = table.open(id);
        if (!process) {
            continue;
        }
        const auto path = processPath(*process);
        if (!path) {
            // Another user's process shows no executable; its first argument
            // is the one hint that it might run from a finding.
            if (const auto named = process->firstArgument();
                named && liesUnderAny(*named, findings)) {
                outcome.needsRoot = true;
            }
            continue;
        }
        std::optional<ProcessTable::Process::Signal> last;
        for (const std::string& finding : findings) {
            // An empty finding names nothing; as a prefix it would match every process.
            if (!finding.empty() && PathString::hasPrefix(*path, finding)) {
                last = process->kill();
            }
        }
        using Signal = ProcessTable::Process::Signal;
        // Only the answer to the last signal is judged. With the finding "/a/X", a process at
        // "/a/Xtra" matches the prefix but is never counted as left.
        if (last && (*last == Signal::NotPermitted || *last == Signal::StillRunning) &&
            liesUnderAny(withoutDeletedMark(*path), findings)) {
            ++outcome.processesLeft;
            outcome.needsRoot = outcome.needsRoot || *last == Signal::NotPermitted;
        }
    }
    return outcome;
}

std::string_view HXProcessSweep::withoutDeletedMark(std::string_view location)
{
    // The result is a view into the caller's text, which must outlive it.
    if (PathString::hasSuffix(location, deletedMark)) {
        location.remove_suffix(deletedMark.size());
    }
    return location;
}

bool HXProcessSweep::liesUnder(std::string_view location, std::string_view finding)
{
    const std::string_view place = PathString::withoutTrailingSlashes(finding);
    // An empty place would otherwise match every absolute path, since the character at index 0 is
    // "/".
    if (place.empty()) {
        return false;
    }
    // The general test below would fail for the root: in "/bin" the character at index 1 is "b",
    // not "/".
    if (place == "/") {
        return PathString::hasPrefix(location, "/");
    }
    // For "/a/X" the character at index 4 decides: "/a/X/b" lies inside, "/a/Xb" does not. The
    // size is checked before that index is read.
    return location == place || (PathString::hasPrefix(location, place) &&
                                 location.size() > place.size() && location[place.size()] == '/');
}

bool HXProcessSweep::liesUnderAny(std::string_view location,
                                  const std::vector<std::string>& findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [&](const std::string& finding) { return liesUnder(location, finding); });
}
