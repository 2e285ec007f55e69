// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>

namespace nimbrel {

// A whole number the user chooses within fixed bounds. Each pair of bounds is its own type, so a
// preference's range is part of its declaration; a value outside them cannot be made.
template <int Minimum, int Maximum>
class BoundedCount {
    static_assert(Minimum <= Maximum);

public:
    static constexpr int minimum = Minimum;
    static constexpr int maximum = Maximum;

    constexpr BoundedCount() = default;
    // Clamped into the bounds: for controls, whose own limits are the same.
    static constexpr BoundedCount clamped(long long value)
    {
        return BoundedCount(static_cast<int>(std::clamp<long long>(value, Minimum, Maximum)));
    }
    // Nothing for a number outside the bounds: for stored and decoded values.
    static constexpr std::optional<BoundedCount> checked(long long value)
    {
        if (value < Minimum || value > Maximum) {
            return std::nullopt;
        }
        return BoundedCount(static_cast<int>(value));
    }

    constexpr int value() const { return m_value; }

    friend constexpr bool operator==(BoundedCount, BoundedCount) = default;

private:
    constexpr explicit BoundedCount(int value) : m_value(value) {}

    int m_value = Minimum;
};

} // namespace nimbrel

template <int Minimum, int Maximum>
struct std::hash<nimbrel::BoundedCount<Minimum, Maximum>> {
    std::size_t operator()(nimbrel::BoundedCount<Minimum, Maximum> count) const noexcept
    {
        return std::hash<int>{}(count.value());
    }
};
