#pragma once

#include "WireLurkerScan/ScanResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace ScanReport {

// One line per finding, CATEGORY<TAB>PATH, in scan order.
std::string text(const ScanResult& result);
// One JSON object: each category found, in scan order, with its paths.
std::string json(const ScanResult& result);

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
// {"findings":[{"category":...,"path":...,"status":...,"reason":...}, ...]}
std::string removalJson(const std::vector<FindingReport>& findings);

// One line for text output when a trace shows that an iPhone was attacked
// from this Mac; empty otherwise.
std::string iPhoneNotice(const ScanResult& result);
// A path made safe for one line of text: control characters and backslashes
// become C escapes.
std::string escapedForLine(std::string_view path);

} // namespace ScanReport
