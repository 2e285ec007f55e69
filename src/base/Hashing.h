// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>

namespace nimbrel {

// Mixes one more field into a running hash (the 64-bit variant of boost::hash_combine).
template <typename T>
void hashCombine(std::size_t& seed, const T& value)
{
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 12) + (seed >> 4);
}

template <typename... Fields>
std::size_t hashFields(const Fields&... fields)
{
    std::size_t seed = 0;
    (hashCombine(seed, fields), ...);
    return seed;
}

} // namespace nimbrel
