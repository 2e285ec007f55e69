// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// Whether the desktop starts Nimbrel when the user logs in, as the desktop itself reports it.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

template <>
struct EnumTraits<LoginItemStatus> {
    static constexpr std::array<std::pair<LoginItemStatus, std::string_view>, 4> cases{{
        {LoginItemStatus::notRegistered, "notRegistered"},
        {LoginItemStatus::enabled, "enabled"},
        {LoginItemStatus::requiresApproval, "requiresApproval"},
        {LoginItemStatus::notFound, "notFound"},
    }};
};

// The status for a numeric system value: its position among the cases; anything else counts as
// not registered.
constexpr LoginItemStatus loginItemStatusFromSystemValue(long value)
{
    if (value < 0 || value >= static_cast<long>(EnumTraits<LoginItemStatus>::cases.size())) {
        return LoginItemStatus::notRegistered;
    }
    return EnumTraits<LoginItemStatus>::cases[static_cast<std::size_t>(value)].first;
}

} // namespace nimbrel
