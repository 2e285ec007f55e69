// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// Decimal units of bytes and of bits; the raw value is the symbol shown after the number.
enum class SpeedUnit {
    // The byte units run in ascending powers of a thousand.
    bytesPerSecond,
    kilobytesPerSecond,
    megabytesPerSecond,
    gigabytesPerSecond,
    terabytesPerSecond,
    // Bit units differ from byte units in the case of one letter, "Kb/s" against "KB/s", so the
    // symbols must never be compared without regard to case.
    bitsPerSecond,
    kilobitsPerSecond,
    megabitsPerSecond,
    gigabitsPerSecond,
    terabitsPerSecond
};

// Ties each unit to its symbol. A new unit needs a row here, a larger array size and a case in
// scale(); a size larger than the number of rows would leave entries reading as bytesPerSecond
// with an empty symbol.
template <>
struct EnumTraits<SpeedUnit> {
    static constexpr std::array<std::pair<SpeedUnit, std::string_view>, 10> cases{{
        {SpeedUnit::bytesPerSecond, "B/s"},
        {SpeedUnit::kilobytesPerSecond, "KB/s"},
        {SpeedUnit::megabytesPerSecond, "MB/s"},
        {SpeedUnit::gigabytesPerSecond, "GB/s"},
        {SpeedUnit::terabytesPerSecond, "TB/s"},
        {SpeedUnit::bitsPerSecond, "b/s"},
        {SpeedUnit::kilobitsPerSecond, "Kb/s"},
        {SpeedUnit::megabitsPerSecond, "Mb/s"},
        {SpeedUnit::gigabitsPerSecond, "Gb/s"},
        {SpeedUnit::terabitsPerSecond, "Tb/s"},
    }};
};

// Bytes per second in one unit.
constexpr double scale(SpeedUnit unit)
{
    // ByteFormatter divides bytes per second by this, for bit units too, so those scales carry the
    // division by eight.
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
    case SpeedUnit::bitsPerSecond:
        return 1.0 / 8;
    case SpeedUnit::kilobitsPerSecond:
        // 125 bytes per second make one kilobit per second, so 2500 reads as 20 Kb/s.
        return 1e3 / 8;
    case SpeedUnit::megabitsPerSecond:
        return 1e6 / 8;
    case SpeedUnit::gigabitsPerSecond:
        return 1e9 / 8;
    case SpeedUnit::terabitsPerSecond:
        return 1e12 / 8;
    }
    // Reached only by a value outside the enumerators; dividing by it changes nothing.
    return 1.0;
}

} // namespace nimbrel
