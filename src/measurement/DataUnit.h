// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// What speeds are counted in: bytes ("KB/s"), or bits ("Kb/s"), in which connections are sold.
enum class DataUnit { bytes, bits };

template <>
struct EnumTraits<DataUnit> {
    static constexpr std::array<std::pair<DataUnit, std::string_view>, 2> cases{{
        {DataUnit::bytes, "bytes"},
        {DataUnit::bits, "bits"},
    }};
};

} // namespace nimbrel
