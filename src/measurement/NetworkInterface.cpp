// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkInterface.h"

#include "base/Hashing.h"

#include <algorithm>
#include <limits>

namespace nimbrel {

// Holds the values of one network interface and carries them to and from JSON and into a hash. The
// constructor stores the name as given; a caller that needs a valid one asks isValidName() first.
// Encoding leaves out an absent index and decoding accepts its absence, while the other three keys
// are required.
NetworkInterface::NetworkInterface(std::string name, std::optional<std::uint32_t> index,
                                   InterfaceType type, bool isUsable)
    : m_name(std::move(name)), m_index(index), m_type(type), m_isUsable(isUsable)
{}

bool NetworkInterface::isValidName(std::string_view name)
{
    // The kernel's own test (dev_valid_name): IFNAMSIZ is 16 with the terminating zero.
    constexpr std::size_t longest = 15;
    // Linux exposes interfaces as directories in sysfs, where "." and ".." already have a meaning.
    if (name.empty() || name.size() > longest || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The range from '\t' to '\r' takes in tab, newline, vertical tab, form feed and carriage
        // return, independent of the locale.
        return c == '/' || c == ':' || c == ' ' || (c >= '\t' && c <= '\r');
    });
}

void to_json(Json& json, const NetworkInterface& interface)
{
    json = Json::object();
    json["name"] = interface.name();
    if (interface.index()) {
        json["index"] = *interface.index();
    }
    json["type"] = interface.type();
    json["isUsable"] = interface.isUsable();
}

namespace {
std::optional<std::uint32_t> decodeIndex(const Json& container)
{
    const Json* value = keyed::optional(container, "index");
    if (!value) {
        return std::nullopt;
    }
    // Refuses fractional types too, so 1.0 is a type mismatch although its value is whole.
    if (!value->is_number_integer()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, "index",
                            "Expected an unsigned 32-bit integer but found " +
                                std::string(value->type_name()));
    }
    // JSON integers are held as signed or unsigned, so each form has its own range check:
    // 4294967295 passes, while 4294967296 and -1 reach the final throw.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(value->get<std::uint64_t>());
    }
    if (!value->is_number_unsigned() && value->get<std::int64_t>() >= 0 &&
        value->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(value->get<std::int64_t>());
    }
    throw DecodingError(DecodingError::Kind::dataCorrupted, "index",
                        "Number " + value->dump() + " does not fit in an unsigned 32-bit integer");
}
} // namespace

NetworkInterface decodeNetworkInterface(const Json& json)
{
    // Fields are decoded in turn, so with several bad ones the first in this order is reported.
    std::string name = keyed::decodeString(keyed::require(json, "name"), "name");
    const auto index = decodeIndex(json);
    const auto type =
        keyed::decodeEnum<NetworkInterface::InterfaceType>(keyed::require(json, "type"), "type");
    const bool isUsable = keyed::decodeBool(keyed::require(json, "isUsable"), "isUsable");
    return NetworkInterface(std::move(name), index, type, isUsable);
}

} // namespace nimbrel

// Mixes in the same four values that the constructor takes, the type by its raw value.
std::size_t std::hash<nimbrel::NetworkInterface>::operator()(
    const nimbrel::NetworkInterface& interface) const noexcept
{
    return nimbrel::hashFields(interface.name(), interface.index(),
                               nimbrel::rawValue(interface.type()), interface.isUsable());
}
