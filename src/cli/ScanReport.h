#pragma once

#include "WireLurkerScan/ScanResult.h"

#include <functional>
#include <string>
#include <string_view>

namespace ScanReport {

// One line per finding, CATEGORY<TAB>PATH, in scan order.
std::string text(const ScanResult& result);
// One JSON object: each category found, in scan order, with its paths.
std::string json(const ScanResult& result);
// Tells whether a finding is still there after a removal.
using IsLeft = std::function<bool(const std::string& path)>;
// After a removal: CATEGORY<TAB>PATH<TAB>removed, or left, one line per finding.
std::string removalText(const ScanResult& result, const IsLeft& isLeft);
// After a removal: each category with its findings as {"path":...,"removed":...}.
std::string removalJson(const ScanResult& result, const IsLeft& isLeft);
// A path made safe for one line of text: control characters and backslashes
// become C escapes.
std::string escapedForLine(std::string_view path);

} // namespace ScanReport
