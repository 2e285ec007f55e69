// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteFormatter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace nimbrel {

namespace {

constexpr int maximumFractionDigits = 2;

std::string withUnit(const std::string& number, SpeedUnit unit)
{
    std::string text = number;
    text += ' ';
    text += rawValue(unit);
    return text;
}

// Fixed-point with two decimals, rounded from the exact binary value as printf's "%.2f" does.
// std::to_chars never consults a locale, so the separator is always a full stop.
std::string twoDecimals(double value)
{
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, maximumFractionDigits);
    std::string text(buffer.data(), result.ptr);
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

SpeedUnit unitFor(double bytesPerSecond)
{
    if (bytesPerSecond < 1e6) {
        return SpeedUnit::kilobytesPerSecond;
    }
    if (bytesPerSecond < 1e9) {
        return SpeedUnit::megabytesPerSecond;
    }
    if (bytesPerSecond < 1e12) {
        return SpeedUnit::gigabytesPerSecond;
    }
    return SpeedUnit::terabytesPerSecond;
}

} // namespace

const ByteFormatter& ByteFormatter::shared()
{
    static const ByteFormatter instance;
    return instance;
}

FormattedByteSpeed ByteFormatter::format(double bytesPerSecond) const
{
    if (!std::isfinite(bytesPerSecond) || !(bytesPerSecond > 0.0)) {
        return {0.0, SpeedUnit::kilobytesPerSecond, "0", "0 KB/s"};
    }

    if (bytesPerSecond < 1000.0) {
        // Halves round away from zero; the addend is the largest double below one half, so that
        // values just under a half never round up through the addition itself.
        const double rounded = std::trunc(bytesPerSecond + 0.49999999999999994);
        const auto shown = std::max<long long>(static_cast<long long>(rounded), 1);
        const std::string number = std::to_string(shown);
        return {bytesPerSecond, SpeedUnit::bytesPerSecond, number,
                withUnit(number, SpeedUnit::bytesPerSecond)};
    }

    const SpeedUnit unit = unitFor(bytesPerSecond);
    const double value = bytesPerSecond / scale(unit);
    const std::string number = twoDecimals(value);
    return {value, unit, number, withUnit(number, unit)};
}

std::string ByteFormatter::formatString(double bytesPerSecond) const
{
    return format(bytesPerSecond).displayString;
}

} // namespace nimbrel
