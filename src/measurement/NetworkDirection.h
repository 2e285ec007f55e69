// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// Names the two directions of traffic, ties each to its text form and turns either into the other.
enum class NetworkDirection { download, upload };

template <>
struct EnumTraits<NetworkDirection> {
    // The size is written out, so adding a direction means raising it along with the new pair.
    static constexpr std::array<std::pair<NetworkDirection, std::string_view>, 2> cases{{
        {NetworkDirection::download, "download"},
        {NetworkDirection::upload, "upload"},
    }};
};

constexpr NetworkDirection opposite(NetworkDirection direction)
{
    return direction == NetworkDirection::download ? NetworkDirection::upload
                                                   : NetworkDirection::download;
}

} // namespace nimbrel
