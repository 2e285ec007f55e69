// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeedAxis.h"

#include "formatting/ByteFormatter.h"

#include <algorithm>
#include <cmath>

namespace nimbrel {

namespace {

// Fits a graph's axis to its largest speed. The speed is scaled to the chosen unit, a round step
// and top are picked there, and both are divided back to bytes, the scale fraction() works in.
constexpr int mostSteps = 5;
constexpr double lowestTop = 1000; // 1 KB/s or 1 Kb/s

// The smallest step of 1, 2 or 5 times a power of ten that covers `largest` in `mostSteps`.
double stepFor(double largest)
{
    // For 1200, least is 240 and power 100: 100 and 200 fall short, so the step is 500 and the
    // axis runs to 1500 in three steps.
    const double least = largest / mostSteps;
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (const double multiple : {1.0, 2.0, 5.0}) {
            if (multiple * power >= least * (1 - 1e-12)) {
                return multiple * power;
            }
        }
        power *= 10;
    }
}

} // namespace

SpeedAxis SpeedAxis::fitting(double largestBytesPerSecond, DataUnit unit)
{
    const double perByte = unit == DataUnit::bits ? 8.0 : 1.0;
    const double largest =
        std::isfinite(largestBytesPerSecond) ? std::max(largestBytesPerSecond * perByte, 0.0) : 0.0;
    const double covered = std::max(largest, lowestTop);
    const double step = stepFor(covered);
    // The tiny reduction stops a quotient that rounding left just above a whole number from adding
    // a step.
    const double top = std::ceil(covered / step * (1 - 1e-12)) * step;
    SpeedAxis axis;
    axis.top = top / perByte;
    const ByteFormatter formatter(unit);
    const int steps = static_cast<int>(std::lround(top / step));
    for (int index = 0; index <= steps; ++index) {
        const double bytes = index * step / perByte;
        axis.ticks.push_back(bytes);
        axis.labels.push_back(formatter.formatString(bytes));
    }
    return axis;
}

double SpeedAxis::fraction(double bytesPerSecond) const
{
    // An unfitted axis has a top of 0, which must not be divided by.
    if (top <= 0 || !std::isfinite(bytesPerSecond)) {
        return 0;
    }
    return std::clamp(bytesPerSecond / top, 0.0, 1.0);
}

} // namespace nimbrel
