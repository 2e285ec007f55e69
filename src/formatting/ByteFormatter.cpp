// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteFormatter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace nimbrel {

namespace {

constexpr int maximumFractionDigits = 2;

std::string withUnit(std::string number, SpeedUnit unit)
{
    const std::string_view symbol = rawValue(unit);
    number.reserve(number.size() + 1 + symbol.size());
    number += ' ';
    number += symbol;
    return number;
}

// `text` without the trailing zeros of its fraction, nor a full stop left bare.
std::string withoutTrailingZeros(std::string text)
{
    if (text.find('.') != std::string::npos) {
        while (text.ends_with('0')) {
            text.pop_back();
        }
        if (text.ends_with('.')) {
            text.pop_back();
        }
    }
    return text;
}

// The text of a count of hundredths, with two decimals.
std::string fromHundredths(std::uint64_t hundredths)
{
    std::array<char, 24> buffer;
    char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), hundredths / 100).ptr;
    const auto fraction = static_cast<unsigned>(hundredths % 100);
    *end++ = '.';
    *end++ = static_cast<char>('0' + fraction / 10);
    *end++ = static_cast<char>('0' + fraction % 10);
    return std::string(buffer.data(), end);
}

// Fixed-point with two decimals, rounded from the exact binary value as printf's "%.2f" does.
// std::to_chars never consults a locale, so the separator is always a full stop.
std::string twoDecimals(double value)
{
    // Below 1e9 the product is within 1e-5 of the exact hundredths, so it rounds as they do
    // unless it lies near a half; there, and above, only the exact binary value can decide.
    if (value >= 0.0 && value < 1e9) {
        const double hundredths = value * 100.0;
        const double whole = std::floor(hundredths);
        const double fraction = hundredths - whole;
        if (std::abs(fraction - 0.5) > 1e-3) {
            return withoutTrailingZeros(
                fromHundredths(static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0)));
        }
    }
    // Enough for any finite double in fixed notation; only what to_chars writes is read.
    std::array<char, 512> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, maximumFractionDigits);
    return withoutTrailingZeros(std::string(buffer.data(), result.ptr));
}

// One unit per power of a thousand, from the plain unit to tera.
using UnitLadder = std::array<SpeedUnit, 5>;

constexpr UnitLadder byteUnits{SpeedUnit::bytesPerSecond, SpeedUnit::kilobytesPerSecond,
                               SpeedUnit::megabytesPerSecond, SpeedUnit::gigabytesPerSecond,
                               SpeedUnit::terabytesPerSecond};
constexpr UnitLadder bitUnits{SpeedUnit::bitsPerSecond, SpeedUnit::kilobitsPerSecond,
                              SpeedUnit::megabitsPerSecond, SpeedUnit::gigabitsPerSecond,
                              SpeedUnit::terabitsPerSecond};

const UnitLadder& unitsOf(DataUnit dataUnit)
{
    return dataUnit == DataUnit::bits ? bitUnits : byteUnits;
}

// The step of the ladder for an amount of at least a thousand plain units.
std::size_t stepFor(double amount)
{
    if (amount < 1e6) {
        return 1;
    }
    if (amount < 1e9) {
        return 2;
    }
    if (amount < 1e12) {
        return 3;
    }
    return 4;
}

} // namespace

const ByteFormatter& ByteFormatter::shared()
{
    return shared(DataUnit::bytes);
}

const ByteFormatter& ByteFormatter::shared(DataUnit dataUnit)
{
    static const ByteFormatter inBytes(DataUnit::bytes);
    static const ByteFormatter inBits(DataUnit::bits);
    return dataUnit == DataUnit::bits ? inBits : inBytes;
}

std::string ByteFormatter::zeroString() const
{
    return withUnit("0", unitsOf(m_dataUnit)[1]);
}

std::string ByteFormatter::widestString() const
{
    // Every scaled unit's symbol has four characters; eights are the widest digits in most
    // fonts whose digits are not all one width.
    return withUnit("888.88", unitsOf(m_dataUnit)[2]);
}

FormattedByteSpeed ByteFormatter::format(double bytesPerSecond) const
{
    const UnitLadder& units = unitsOf(m_dataUnit);
    if (!std::isfinite(bytesPerSecond) || !(bytesPerSecond > 0.0)) {
        return {0.0, units[1], "0", zeroString()};
    }
    // In the plain unit: bytes, or bits (exactly eight times, a power of two).
    const double amount = m_dataUnit == DataUnit::bits ? bytesPerSecond * 8 : bytesPerSecond;

    if (amount < 1000.0) {
        // Halves round away from zero; the addend is the largest double below one half, so that
        // values just under a half never round up through the addition itself.
        const double rounded = std::trunc(amount + 0.49999999999999994);
        const auto shown = std::max<long long>(static_cast<long long>(rounded), 1);
        std::string number = std::to_string(shown);
        std::string display = withUnit(number, units[0]);
        return {amount, units[0], std::move(number), std::move(display)};
    }

    const SpeedUnit unit = units[stepFor(amount)];
    // Each unit's scale is in bytes and exact, so this is the amount over its power of a
    // thousand, rounded once.
    const double value = bytesPerSecond / scale(unit);
    std::string number = twoDecimals(value);
    std::string display = withUnit(number, unit);
    return {value, unit, std::move(number), std::move(display)};
}

std::string ByteFormatter::formatAmount(std::uint64_t bytes)
{
    static constexpr const char* symbols[] = {"B", "KB", "MB", "GB", "TB"};
    const auto amount = static_cast<double>(bytes);
    if (bytes < 1000) {
        return std::to_string(bytes) + " B";
    }
    const std::size_t step = stepFor(amount);
    return twoDecimals(amount / std::pow(1000.0, static_cast<double>(step))) + " " + symbols[step];
}

std::string ByteFormatter::formatString(double bytesPerSecond) const
{
    return format(bytesPerSecond).displayString;
}

} // namespace nimbrel
