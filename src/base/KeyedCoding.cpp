// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyedCoding.h"

namespace nimbrel {

// Reads typed values out of JSON and reports each mismatch as an exception that carries the key. A
// caller first looks the value up, as required or optional, then passes it to a decode function
// that checks its type. The message is composed before the key is moved into its member, because
// the base class is initialised first.
DecodingError::DecodingError(Kind kind, std::string key, const std::string& what)
    : std::runtime_error(key.empty() ? what : what + " (key \"" + key + "\")"), m_kind(kind),
      m_key(std::move(key))
{}

namespace keyed {

namespace {
void requireObject(const Json& container, std::string_view key)
{
    if (!container.is_object()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, std::string(key),
                            "Expected a keyed container but found " +
                                std::string(container.type_name()));
    }
}
} // namespace

const Json& require(const Json& container, std::string_view key)
{
    // Checked first because find on an array or a number just returns end, which would pass for a
    // missing key.
    requireObject(container, key);
    const auto found = container.find(key);
    if (found == container.end()) {
        throw DecodingError(DecodingError::Kind::keyNotFound, std::string(key), "No value found");
    }
    // Points into the container, so it must not outlive it. A null value is returned as found.
    return *found;
}

const Json* optional(const Json& container, std::string_view key)
{
    requireObject(container, key);
    const auto found = container.find(key);
    if (found == container.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

std::string decodeString(const Json& value, std::string_view key)
{
    if (!value.is_string()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, std::string(key),
                            "Expected text but found " + std::string(value.type_name()));
    }
    return value.get<std::string>();
}

bool decodeBool(const Json& value, std::string_view key)
{
    // Nothing is converted: 1 and "true" are both rejected.
    if (!value.is_boolean()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, std::string(key),
                            "Expected a boolean but found " + std::string(value.type_name()));
    }
    return value.get<bool>();
}

} // namespace keyed
} // namespace nimbrel
