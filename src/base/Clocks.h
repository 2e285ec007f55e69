// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

namespace nimbrel {

using WallClock = std::chrono::system_clock;

// Nanoseconds on CLOCK_MONOTONIC: steady, and paused while the machine sleeps, so a suspend shows
// up as one long interval instead of a burst of traffic.
std::uint64_t monotonicNowNanoseconds();
// Nanoseconds on CLOCK_BOOTTIME: steady, and running on while the machine sleeps, so a time line
// drawn on it shows a suspend as the gap it was.
std::uint64_t bootTimeNowNanoseconds();

} // namespace nimbrel
