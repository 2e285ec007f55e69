// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EnumTraits.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nimbrel {

// Keys keep the order in which they were written, as the encoded records promise.
using Json = nlohmann::ordered_json;

class DecodingError : public std::runtime_error {
public:
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted };

    DecodingError(Kind kind, std::string key, const std::string& what);

    Kind kind() const { return m_kind; }
    // The key at which decoding stopped; empty for a single value.
    const std::string& key() const { return m_key; }

private:
    Kind m_kind;
    std::string m_key;
};

namespace keyed {

// The value under a required key of a keyed container.
const Json& require(const Json& container, std::string_view key);
// The value under an optional key, or nullptr when the key is missing or holds null.
const Json* optional(const Json& container, std::string_view key);

std::string decodeString(const Json& value, std::string_view key);
bool decodeBool(const Json& value, std::string_view key);

template <RawValueEnum E>
E decodeEnum(const Json& value, std::string_view key)
{
    const std::string text = decodeString(value, key);
    if (auto decoded = fromRawValue<E>(text)) {
        return *decoded;
    }
    throw DecodingError(DecodingError::Kind::dataCorrupted, std::string(key),
                        "Cannot initialize from invalid raw value \"" + text + "\"");
}

} // namespace keyed

// Vocabulary enumerations encode as their raw text; decoding an unknown text is an error.
template <RawValueEnum E>
void to_json(Json& json, const E& value)
{
    json = std::string(rawValue(value));
}

template <RawValueEnum E>
void from_json(const Json& json, E& value)
{
    value = keyed::decodeEnum<E>(json, {});
}

} // namespace nimbrel
