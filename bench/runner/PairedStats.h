// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

// The spread of a set of measurements: median, quartiles (linear between
// neighbours) and extremes.
struct Spread {
    double median = 0;
    double q1 = 0;
    double q3 = 0;
    double min = 0;
    double max = 0;

    static Spread of(std::vector<double> values);
};
