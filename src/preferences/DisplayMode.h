// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// What the status item shows.
enum class DisplayMode { bothDirections, singleDirectionManual, singleDirectionAutomatic };

// Pairs each display mode with its raw text, the form in which the preference is stored.
template <>
struct EnumTraits<DisplayMode> {
    // The count must match the lines: 4 with three lines would add a pair of bothDirections and an
    // empty text.
    static constexpr std::array<std::pair<DisplayMode, std::string_view>, 3> cases{{
        {DisplayMode::bothDirections, "bothDirections"},
        {DisplayMode::singleDirectionManual, "singleDirectionManual"},
        {DisplayMode::singleDirectionAutomatic, "singleDirectionAutomatic"},
    }};
};

} // namespace nimbrel
