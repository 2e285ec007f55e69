// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nimbrel::netlink {

using Bytes = std::span<const std::byte>;

// The attributes of one netlink message, indexed by type. The walk stops at the first attribute
// whose header or length does not fit in what remains, so no lookup can read past the message;
// types above `maximumType` are skipped, and a repeated type keeps its first occurrence.
class AttributeTable {
public:
    AttributeTable(Bytes attributes, std::uint16_t maximumType);

    std::optional<Bytes> get(std::uint16_t type) const;
    // A NUL-terminated text; absent when the terminator is missing.
    std::optional<std::string> string(std::uint16_t type) const;

    // A fixed-size value; absent when the payload is shorter than the value.
    template <typename T>
    std::optional<T> value(std::uint16_t type) const
    {
        const auto payload = get(type);
        if (!payload || payload->size() < sizeof(T)) {
            return std::nullopt;
        }
        T result;
        std::memcpy(&result, payload->data(), sizeof(T));
        return result;
    }

    // True when the walk ended early on a malformed attribute.
    bool wasTruncated() const { return m_truncated; }

private:
    std::vector<std::optional<Bytes>> m_table;
    bool m_truncated = false;
};

// The fixed header of a message payload, copied out; absent when the payload is too short.
template <typename Header>
std::optional<Header> readHeader(Bytes payload)
{
    if (payload.size() < sizeof(Header)) {
        return std::nullopt;
    }
    Header header;
    std::memcpy(&header, payload.data(), sizeof(Header));
    return header;
}

// What follows a fixed header, aligned as netlink aligns it.
Bytes attributesAfter(Bytes payload, std::size_t headerSize);

} // namespace nimbrel::netlink
