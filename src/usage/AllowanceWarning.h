// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsagePeriods.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace nimbrel {

// A warning that the month's usage reached a share of the allowance.
struct AllowanceWarning {
    // The shares warned of, in percent, in order.
    static constexpr std::array<int, 2> thresholds{80, 100};

    // The day the allowance's month began.
    LocalDate monthStart;
    std::uint64_t allowanceBytes = 0;
    int percent = 0;
    // Both directions, this month so far.
    std::uint64_t usedBytes = 0;

    // The highest threshold `used` has reached, unless that one was already warned of (`given`):
    // a month that passes both between two looks is warned of once, at its share.
    static std::optional<int> due(std::uint64_t usedBytes, std::uint64_t allowanceBytes,
                                  const std::set<int>& given);

    // "You have used 40 GB of your 50 GB this month"
    std::string message() const;

    friend bool operator==(const AllowanceWarning&, const AllowanceWarning&) = default;
};

} // namespace nimbrel
