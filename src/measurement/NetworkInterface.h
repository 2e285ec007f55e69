// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"
#include "base/KeyedCoding.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nimbrel {

// One network interface as the path monitor and the statistics provider see it.
class NetworkInterface {
public:
    // `virtual` is a C++ keyword; the stored text is still "virtual".
    enum class InterfaceType { wifi, ethernet, cellular, loopback, virtual_, other };

    NetworkInterface(std::string name, std::optional<std::uint32_t> index,
                     InterfaceType type = InterfaceType::other, bool isUsable = true);

    const std::string& name() const { return m_name; }
    std::optional<std::uint32_t> index() const { return m_index; }
    InterfaceType type() const { return m_type; }
    bool isUsable() const { return m_isUsable; }

    // Identity for lists.
    const std::string& id() const { return m_name; }
    // What the kernel accepts as a link's name: 1 to 15 bytes, not "." or "..", without "/",
    // ":" or white space.
    static bool isValidName(std::string_view name);
    bool isLoopback() const { return m_type == InterfaceType::loopback; }

    friend bool operator==(const NetworkInterface&, const NetworkInterface&) = default;

private:
    std::string m_name;
    std::optional<std::uint32_t> m_index;
    InterfaceType m_type;
    bool m_isUsable;
};

template <>
struct EnumTraits<NetworkInterface::InterfaceType> {
    using T = NetworkInterface::InterfaceType;
    static constexpr std::array<std::pair<T, std::string_view>, 6> cases{{
        {T::wifi, "wifi"},
        {T::ethernet, "ethernet"},
        {T::cellular, "cellular"},
        {T::loopback, "loopback"},
        {T::virtual_, "virtual"},
        {T::other, "other"},
    }};
};

// Keys "name", "index" (only when present), "type", "isUsable".
void to_json(Json& json, const NetworkInterface& interface);
NetworkInterface decodeNetworkInterface(const Json& json);

} // namespace nimbrel

template <>
struct std::hash<nimbrel::NetworkInterface> {
    std::size_t operator()(const nimbrel::NetworkInterface& interface) const noexcept;
};

template <>
struct nlohmann::adl_serializer<nimbrel::NetworkInterface> {
    static nimbrel::NetworkInterface from_json(const nimbrel::Json& json)
    {
        return nimbrel::decodeNetworkInterface(json);
    }
    static void to_json(nimbrel::Json& json, const nimbrel::NetworkInterface& interface)
    {
        nimbrel::to_json(json, interface);
    }
};
