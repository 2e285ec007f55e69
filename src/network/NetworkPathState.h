// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"
#include "base/KeyedCoding.h"
#include "measurement/NetworkInterface.h"

#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

// The current network path: whether it can be used, which interfaces it offers and which one
// carries the traffic.
class NetworkPathState {
public:
    // Only satisfied counts as connected. A new value also needs an entry in the EnumTraits table
    // below.
    enum class ConnectivityStatus { satisfied, unsatisfied, requiresConnection };

    // The two flags may be left out and are then false; the optionals must be passed, as
    // std::nullopt if there is no active interface.
    NetworkPathState(ConnectivityStatus status, std::vector<NetworkInterface> availableInterfaces,
                     std::vector<NetworkInterface::InterfaceType> availableInterfaceTypes,
                     std::optional<std::string> activeInterfaceName,
                     std::optional<NetworkInterface::InterfaceType> activeInterfaceType,
                     bool isExpensive = false, bool isConstrained = false);

    // These functions return shared constant objects that live until the program ends; copy one to
    // keep a state of your own.
    static const NetworkPathState& unsatisfied();
    static const NetworkPathState& requiresConnection();
    // Ready-made states for scripted path providers.
    static const NetworkPathState& satisfiedWiFi();
    static const NetworkPathState& satisfiedEthernet();

    ConnectivityStatus status() const { return m_status; }
    const std::vector<NetworkInterface>& availableInterfaces() const
    {
        return m_availableInterfaces;
    }
    const std::vector<NetworkInterface::InterfaceType>& availableInterfaceTypes() const
    {
        return m_availableInterfaceTypes;
    }
    // Empty when no active interface is known. It is stored apart from the active type, so test
    // each before use.
    const std::optional<std::string>& activeInterfaceName() const { return m_activeInterfaceName; }
    std::optional<NetworkInterface::InterfaceType> activeInterfaceType() const
    {
        return m_activeInterfaceType;
    }
    bool isExpensive() const { return m_isExpensive; }
    bool isConstrained() const { return m_isConstrained; }

    // Looks at the status alone; listed interfaces do not make a path connected.
    bool isConnected() const { return m_status == ConnectivityStatus::satisfied; }
    // The three questions below concern what the path offers, not what carries the traffic. With
    // both wifi and ethernet in the type list, hasWiFi() and hasEthernet() are both true;
    // activeInterfaceType() tells which is in use.
    bool hasWiFi() const { return hasType(NetworkInterface::InterfaceType::wifi); }
    bool hasEthernet() const { return hasType(NetworkInterface::InterfaceType::ethernet); }
    bool hasCellular() const { return hasType(NetworkInterface::InterfaceType::cellular); }

    // Compares member by member, and lists in order: {wifi, ethernet} differs from {ethernet,
    // wifi}. The manager drops updates equal to its current state, so such a reordering counts as
    // a change.
    friend bool operator==(const NetworkPathState&, const NetworkPathState&) = default;

private:
    bool hasType(NetworkInterface::InterfaceType type) const;

    ConnectivityStatus m_status;
    std::vector<NetworkInterface> m_availableInterfaces;
    std::vector<NetworkInterface::InterfaceType> m_availableInterfaceTypes;
    std::optional<std::string> m_activeInterfaceName;
    std::optional<NetworkInterface::InterfaceType> m_activeInterfaceType;
    bool m_isExpensive;
    bool m_isConstrained;
};

template <>
struct EnumTraits<NetworkPathState::ConnectivityStatus> {
    using T = NetworkPathState::ConnectivityStatus;
    // The size is written out and must grow with the enum. A size larger than the list would add a
    // blank entry that stands for satisfied, the first value.
    static constexpr std::array<std::pair<T, std::string_view>, 3> cases{{
        {T::satisfied, "satisfied"},
        {T::unsatisfied, "unsatisfied"},
        {T::requiresConnection, "requiresConnection"},
    }};
};

// Keys "status", "availableInterfaces", "availableInterfaceTypes", "activeInterfaceName" and
// "activeInterfaceType" (both only when present), "isExpensive", "isConstrained".
void to_json(Json& json, const NetworkPathState& state);
// Throws DecodingError when either list is present but is not an array.
NetworkPathState decodeNetworkPathState(const Json& json);

} // namespace nimbrel

template <>
struct std::hash<nimbrel::NetworkPathState> {
    std::size_t operator()(const nimbrel::NetworkPathState& state) const noexcept;
};

// The state has no default constructor, so the JSON library cannot create one and fill it in. This
// from_json returns a finished value instead, which lets get<NetworkPathState>() work.
template <>
struct nlohmann::adl_serializer<nimbrel::NetworkPathState> {
    static nimbrel::NetworkPathState from_json(const nimbrel::Json& json)
    {
        return nimbrel::decodeNetworkPathState(json);
    }
    static void to_json(nimbrel::Json& json, const nimbrel::NetworkPathState& state)
    {
        nimbrel::to_json(json, state);
    }
};
