// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkSpeed.h"

#include <cmath>

namespace nimbrel {

namespace {
// NaN and infinity fail the finite test; negatives and -0.0 fail the second and become plain 0.0.
double sanitised(double bytesPerSecond)
{
    return std::isfinite(bytesPerSecond) && bytesPerSecond > 0.0 ? bytesPerSecond : 0.0;
}
} // namespace

NetworkSpeed::NetworkSpeed(double bytesPerSecond) : m_bytesPerSecond(sanitised(bytesPerSecond)) {}

// The interval is tested before the division, so zero seconds gives 0; 5000 bytes over 2.0 seconds
// gives 2500.
NetworkSpeed::NetworkSpeed(std::uint64_t bytes, double elapsedSeconds)
    : m_bytesPerSecond(std::isfinite(elapsedSeconds) && elapsedSeconds > 0.0
                           ? sanitised(static_cast<double>(bytes) / elapsedSeconds)
                           : 0.0)
{}

} // namespace nimbrel
