// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// What WireLurker leaves behind beyond the files it installs: its log and lock,
// downloaded updates, its payload for a connected iPhone and the data it copied
// from one. Public analyses of the malware name these; the scan reports them
// only when asked, as the category ScanCategory::traces.
class HXWireLurkerTraces {
public:
    static const std::array<std::string_view, 8> paths;

    // The traces that exist, in list order.
    static std::vector<std::string> scan();
    // Whether the trace is the iPhone payload or data taken from an iPhone.
    static bool concernsAnIPhone(std::string_view path);
};
