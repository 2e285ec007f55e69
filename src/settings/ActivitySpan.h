// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace nimbrel {

// How far back the activity graph reaches.
enum class ActivitySpan { lastMinute, lastTenMinutes, lastHour };

template <>
struct EnumTraits<ActivitySpan> {
    using T = ActivitySpan;
    // The choice's title, which is also the raw value.
    static constexpr std::array<std::pair<T, std::string_view>, 3> cases{{
        {T::lastMinute, "60 seconds"},
        {T::lastTenMinutes, "10 minutes"},
        {T::lastHour, "1 hour"},
    }};
};

struct ActivitySpans {
    ActivitySpans() = delete;

    static constexpr std::size_t seconds(ActivitySpan span)
    {
        switch (span) {
        case ActivitySpan::lastMinute:
            return 60;
        case ActivitySpan::lastTenMinutes:
            return 600;
        case ActivitySpan::lastHour:
            return 3600;
        }
        return 60;
    }
    // As a description begins: "Last 10 minutes".
    static constexpr std::string_view name(ActivitySpan span)
    {
        switch (span) {
        case ActivitySpan::lastMinute:
            return "Last 60 seconds";
        case ActivitySpan::lastTenMinutes:
            return "Last 10 minutes";
        case ActivitySpan::lastHour:
            return "Last hour";
        }
        return {};
    }
};

} // namespace nimbrel
