// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WireLurkerScan/ScanResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ScanReport {

// One line per finding, CATEGORY<TAB>PATH, in scan order.
std::string text(const ScanResult& result);
// One JSON object: each category found, in scan order, with its paths; the
// volume, when given, comes first: {"volume":...,"malicious":[...]}.
std::string json(const ScanResult& result, std::optional<std::string_view> volume = {});

// What became of one finding in a removal.
struct FindingReport {
    enum class Status { Removed, Left, Kept };
    std::string category;
    std::string path;
    Status status;
    std::string reason; // why a finding was left
};

// CATEGORY<TAB>PATH<TAB>removed, or kept, or left<TAB>REASON: one line per finding.
std::string removalText(const std::vector<FindingReport>& findings);
// {"findings":[{"category":...,"path":...,"status":...,"reason":...}, ...]},
// after the volume when it is given.
std::string removalJson(const std::vector<FindingReport>& findings,
                        std::optional<std::string_view> volume = {});
// {"volume":...,"error":...}: a volume that could not be examined.
std::string errorJson(std::string_view volume, std::string_view reason);
// Each line of a report as belonging to a volume: VOLUME<TAB>LINE, the
// volume escaped as a path is.
std::string withVolume(std::string_view volume, std::string_view lines);

// One line for text output when a trace shows that an iPhone was attacked
// from this Mac; empty otherwise.
std::string iPhoneNotice(const ScanResult& result);
// What the walk of every application left unseen, for one line on standard
// error: folders it could not read and folders deeper than it goes; empty
// when there are none.
std::string walkNotice(std::uint64_t unreadable, std::uint64_t tooDeep);
// A path made safe for one line of text: control characters and backslashes
// become C escapes.
std::string escapedForLine(std::string_view path);

} // namespace ScanReport
