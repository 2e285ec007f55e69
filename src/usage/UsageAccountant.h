// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CounterMark.h"

#include <optional>
#include <string>

namespace nimbrel {

// What one reading of an interface's counters adds to its usage.
struct UsageStep {
    enum class Kind {
        // Never seen before: the counters hold traffic of unknown age, so only what follows
        // counts.
        firstSighting,
        // The same counters as the mark's, grown: the difference counts, however long ago the
        // mark was taken in this boot.
        continued,
        // A new boot, a new interface of the same name (new index) or counters lower than the
        // mark's: the counters started again from zero, and all they hold counts.
        countersRestarted,
        // More than the link could have carried in the time: counted as nothing, and said why.
        refused,
    };

    Kind kind = Kind::firstSighting;
    ByteCounts credited;
    // For a refused step, the reason, for the log.
    std::string refusal;
};

// Decides how much of a counter reading is new traffic. Plain C++, no state of its own.
class UsageAccountant {
public:
    UsageAccountant() = delete;

    // What a link of unknown speed is taken to carry at most: 100 Gbit/s each way.
    static constexpr double unknownLinkBytesPerSecond = 100e9 / 8;

    // `capacityBytesPerSecond` is the most the link carries each way. In any case the next mark
    // is `now`: after a refused step, counting continues from the counters as they are.
    static UsageStep step(const std::optional<CounterMark>& last, const CounterMark& now,
                          double capacityBytesPerSecond);
};

} // namespace nimbrel
