// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTitle.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace nimbrel {

namespace {

// In ascending order, so moving one index up means dividing the value by 1000.
constexpr std::string_view unitLetters = "KMGTP";

std::string fixed(double value, int decimals)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    // Drops a zero decimal to save two characters: "3.0" becomes "3", while "3.1" stays.
    if (text.ends_with(".0")) {
        text.resize(text.size() - 2);
    }
    return text;
}

// Markers are excluded by kind, whatever their text; other text counts only if it contains "/s".
bool isSpeed(const TitleRun& run)
{
    return run.kind == TitleRun::Kind::text && run.text.find("/s") != std::string::npos;
}

} // namespace

std::string CompactTitle::compactSpeed(std::string_view speedText)
{
    double value = 0;
    const auto parsed =
        std::from_chars(speedText.data(), speedText.data() + speedText.size(), value);
    // When no number can be read, parsed.ptr is the start of the text, so the rest is still a
    // valid view.
    std::string_view rest(
        parsed.ptr, static_cast<std::size_t>(speedText.data() + speedText.size() - parsed.ptr));
    while (rest.starts_with(' ')) {
        rest.remove_prefix(1);
    }
    // Calling front() on an empty view is undefined, hence the test first.
    auto unit = rest.empty() ? std::string_view::npos : unitLetters.find(rest.front());
    // Text without a usable number and a known unit letter is not converted, just cut to its first
    // four characters.
    if (parsed.ec != std::errc{} || unit == std::string_view::npos || !std::isfinite(value) ||
        value < 0) {
        return std::string(speedText.substr(0, maximumLength));
    }
    // Three significant characters at most, so the unit letter still fits.
    if (value >= 999.5 && unit + 1 < unitLetters.size()) {
        value /= 1000;
        ++unit;
    }
    // One decimal fits only below ten: 9.94 gives "9.9", 9.95 and above round to whole numbers
    // such as "10", and 12.3 gives "12".
    const std::string number = value < 9.95 ? fixed(value, 1) : fixed(std::round(value), 0);
    return (number + unitLetters[unit]).substr(0, maximumLength);
}

std::vector<CompactLine> CompactTitle::lines(const std::vector<TitleRun>& runs)
{
    std::vector<CompactLine> lines;
    std::vector<RunColor> markers;
    for (const TitleRun& run : runs) {
        if (run.kind == TitleRun::Kind::marker) {
            markers.push_back(run.color);
        } else if (isSpeed(run)) {
            lines.push_back({compactSpeed(run.text),
                             markers.size() == 1 ? markers.front() : MenuBarAppearance::textColor});
            // Cleared after each speed so that its markers do not colour the next one.
            markers.clear();
        }
    }
    return lines;
}

} // namespace nimbrel
