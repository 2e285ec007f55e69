// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// Whether a single direction is drawn with an arrow before its speed.
enum class SingleDirectionArrowStyle { withArrow, withoutArrows };

template <>
struct EnumTraits<SingleDirectionArrowStyle> {
    static constexpr std::array<std::pair<SingleDirectionArrowStyle, std::string_view>, 2> cases{{
        {SingleDirectionArrowStyle::withArrow, "withArrow"},
        {SingleDirectionArrowStyle::withoutArrows, "withoutArrows"},
    }};
};

} // namespace nimbrel
