// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement/DataUnit.h"

#include <string>
#include <vector>

namespace nimbrel {

// The speed axis of a graph: from zero to a round top above the largest speed, in steps of 1, 2
// or 5 times a power of ten in the chosen unit (bytes or bits per second), each with its label.
struct SpeedAxis {
    // In bytes per second, whatever the unit.
    double top = 0;
    std::vector<double> ticks;
    // "0 KB/s", "5 MB/s", … in the unit; one a tick.
    std::vector<std::string> labels;

    // The axis for speeds up to `largestBytesPerSecond`: at most five steps, and never below
    // 1 K of the unit a second, so that a quiet connection draws low rather than full height.
    static SpeedAxis fitting(double largestBytesPerSecond, DataUnit unit);

    // Where a speed falls, from 0 at the bottom to 1 at the top.
    double fraction(double bytesPerSecond) const;
};

} // namespace nimbrel
