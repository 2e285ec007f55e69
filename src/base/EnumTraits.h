// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace nimbrel {

// Every vocabulary enumeration specialises this with its cases in declaration order, each with the
// text that stands for it in stored data and logs:
//   static constexpr std::array<std::pair<E, std::string_view>, N> cases{...};
template <typename E>
struct EnumTraits;

template <typename E>
concept RawValueEnum = std::is_enum_v<E> && requires
{
    EnumTraits<E>::cases;
};

template <RawValueEnum E>
constexpr std::string_view rawValue(E value)
{
    for (const auto& [candidate, text] : EnumTraits<E>::cases) {
        if (candidate == value) {
            return text;
        }
    }
    return {};
}

// Exact, case-sensitive match of the whole text; anything else names no case.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text)
{
    for (const auto& [candidate, raw] : EnumTraits<E>::cases) {
        if (raw == text) {
            return candidate;
        }
    }
    return std::nullopt;
}

template <RawValueEnum E>
constexpr auto allCases()
{
    constexpr auto& table = EnumTraits<E>::cases;
    std::array<E, table.size()> result{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        result[i] = table[i].first;
    }
    return result;
}

} // namespace nimbrel
