// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// How both directions are drawn together.
enum class BothDirectionsStyle { separateSpeeds, combinedArrows, withoutArrows };

// Pairs each drawing style with its raw text, the form in which the preference is stored.
template <>
struct EnumTraits<BothDirectionsStyle> {
    // Changing a text orphans values saved under the old one: the store no longer recognises them
    // and writes the default instead.
    static constexpr std::array<std::pair<BothDirectionsStyle, std::string_view>, 3> cases{{
        {BothDirectionsStyle::separateSpeeds, "separateSpeeds"},
        {BothDirectionsStyle::combinedArrows, "combinedArrows"},
        {BothDirectionsStyle::withoutArrows, "withoutArrows"},
    }};
};

} // namespace nimbrel
