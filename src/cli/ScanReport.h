#pragma once

#include "WireLurkerScan/ScanResult.h"

#include <string>
#include <string_view>

namespace ScanReport {

// One line per finding, CATEGORY<TAB>PATH, in scan order.
std::string text(const ScanResult& result);
// One JSON object: each category found, in scan order, with its paths.
std::string json(const ScanResult& result);
// A path made safe for one line of text: control characters and backslashes
// become C escapes.
std::string escapedForLine(std::string_view path);

} // namespace ScanReport
