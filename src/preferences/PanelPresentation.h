// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// How the status item shows the speed in the panel: as a text beside the icon where the host
// draws one, painted into the icon, or not at all (the speed then only in the tooltip).
// `automatic` asks the panel what it draws.
enum class PanelPresentation { automatic, speedAsText, speedInIcon, iconOnly };

template <>
struct EnumTraits<PanelPresentation> {
    static constexpr std::array<std::pair<PanelPresentation, std::string_view>, 4> cases{{
        {PanelPresentation::automatic, "automatic"},
        {PanelPresentation::speedAsText, "speedAsText"},
        {PanelPresentation::speedInIcon, "speedInIcon"},
        {PanelPresentation::iconOnly, "iconOnly"},
    }};
};

} // namespace nimbrel
