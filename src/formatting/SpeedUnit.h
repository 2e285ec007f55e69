// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// Decimal units; the raw value is the symbol shown after the number.
enum class SpeedUnit {
    bytesPerSecond,
    kilobytesPerSecond,
    megabytesPerSecond,
    gigabytesPerSecond,
    terabytesPerSecond
};

template <>
struct EnumTraits<SpeedUnit> {
    static constexpr std::array<std::pair<SpeedUnit, std::string_view>, 5> cases{{
        {SpeedUnit::bytesPerSecond, "B/s"},
        {SpeedUnit::kilobytesPerSecond, "KB/s"},
        {SpeedUnit::megabytesPerSecond, "MB/s"},
        {SpeedUnit::gigabytesPerSecond, "GB/s"},
        {SpeedUnit::terabytesPerSecond, "TB/s"},
    }};
};

// Bytes per second in one unit.
constexpr double scale(SpeedUnit unit)
{
    switch (unit) {
    case SpeedUnit::bytesPerSecond:
        return 1.0;
    case SpeedUnit::kilobytesPerSecond:
        return 1e3;
    case SpeedUnit::megabytesPerSecond:
        return 1e6;
    case SpeedUnit::gigabytesPerSecond:
        return 1e9;
    case SpeedUnit::terabytesPerSecond:
        return 1e12;
    }
    return 1.0;
}

} // namespace nimbrel
