// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ScanCategory {
inline constexpr std::string_view malicious = "malicious";
inline constexpr std::string_view suspicious = "suspicious";
inline constexpr std::string_view apps = "apps";
// What the malware leaves behind (HXWireLurkerTraces), scanned only when asked.
inline constexpr std::string_view traces = "traces";
} // namespace ScanCategory

// The findings of one scan: each category with the absolute paths found in it,
// in the order found. Categories keep the order in which the scan filled them,
// and one is present only when it holds a path, so an empty result means that
// nothing was found.
class ScanResult {
public:
    using Paths = std::vector<std::string>;
    struct Category {
        std::string key;
        Paths paths;
        bool operator==(const Category&) const = default;
    };

    // Stores the paths under the key, replacing what it held; an empty list
    // removes the key.
    void set(std::string_view key, Paths paths);
    // The paths under a key, or null when the key is absent.
    const Paths* find(std::string_view key) const;

    bool empty() const { return categories_.empty(); }
    std::size_t size() const { return categories_.size(); }
    std::vector<Category>::const_iterator begin() const { return categories_.begin(); }
    std::vector<Category>::const_iterator end() const { return categories_.end(); }

    bool operator==(const ScanResult&) const = default;

private:
    std::vector<Category> categories_;
};

// Told a progress fraction and then the name of the stage that begins.
using ProgressHandler = std::function<void(double fraction, const std::string& stage)>;
