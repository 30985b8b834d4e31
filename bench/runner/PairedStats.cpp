// SPDX-License-Identifier: Apache-2.0
#include "PairedStats.h"

#include <algorithm>

namespace {

// Sorts a copy of the values and reads the figures by position. For 1, 2, 3, 4 the lower quartile
// sits at 0.75, giving 1.75.
double quantile(const std::vector<double>& sorted, double q)
{
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

} // namespace

Spread Spread::of(std::vector<double> values)
{
    // Needed before quantile(), where size() - 1 would wrap around.
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return {quantile(values, 0.5), quantile(values, 0.25), quantile(values, 0.75), values.front(),
            values.back()};
}
