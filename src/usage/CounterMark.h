// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteCounts.h"

#include <cstdint>
#include <string>

namespace nimbrel {

// The counters of one interface as last credited, with what tells whether a later reading
// continues them: the boot they were read in and the interface's index in that boot. Kept across
// runs, so that traffic while Nimbrel was not running is still counted.
struct CounterMark {
    std::string bootIdentity;
    std::uint32_t interfaceIndex = 0;
    ByteCounts counters;
    // CLOCK_MONOTONIC of that boot: it says how long the counters had to grow.
    std::uint64_t monotonicNanoseconds = 0;

    friend bool operator==(const CounterMark&, const CounterMark&) = default;
};

} // namespace nimbrel
