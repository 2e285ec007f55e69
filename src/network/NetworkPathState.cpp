// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkPathState.h"

#include "base/Hashing.h"

#include <algorithm>

namespace nimbrel {

using Type = NetworkInterface::InterfaceType;
using Status = NetworkPathState::ConnectivityStatus;

// Fields are stored as given. Nothing here ties the active name or type to the two lists, so the
// caller has to pass values that agree.
NetworkPathState::NetworkPathState(Status status, std::vector<NetworkInterface> availableInterfaces,
                                   std::vector<Type> availableInterfaceTypes,
                                   std::optional<std::string> activeInterfaceName,
                                   std::optional<Type> activeInterfaceType, bool isExpensive,
                                   bool isConstrained)
    : m_status(status), m_availableInterfaces(std::move(availableInterfaces)),
      m_availableInterfaceTypes(std::move(availableInterfaceTypes)),
      m_activeInterfaceName(std::move(activeInterfaceName)),
      m_activeInterfaceType(activeInterfaceType), m_isExpensive(isExpensive),
      m_isConstrained(isConstrained)
{}

const NetworkPathState& NetworkPathState::unsatisfied()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this first construction thread-safe.
    static const NetworkPathState state(Status::unsatisfied, {}, {}, std::nullopt, std::nullopt);
    return state;
}

const NetworkPathState& NetworkPathState::requiresConnection()
{
    static const NetworkPathState state(Status::requiresConnection, {}, {}, std::nullopt,
                                        std::nullopt);
    return state;
}

const NetworkPathState& NetworkPathState::satisfiedWiFi()
{
    // The interface list, the type list and the active name and type all describe the same
    // interface. So hasWiFi() is true, hasEthernet() is false, and both flags keep their default
    // of false.
    static const NetworkPathState state(Status::satisfied, {NetworkInterface("en0", 1, Type::wifi)},
                                        {Type::wifi}, "en0", Type::wifi);
    return state;
}

const NetworkPathState& NetworkPathState::satisfiedEthernet()
{
    static const NetworkPathState state(Status::satisfied,
                                        {NetworkInterface("en1", 2, Type::ethernet)},
                                        {Type::ethernet}, "en1", Type::ethernet);
    return state;
}

bool NetworkPathState::hasType(Type type) const
{
    // Searches the type list only, not the interfaces or the active type; an empty list gives
    // false.
    return std::find(m_availableInterfaceTypes.begin(), m_availableInterfaceTypes.end(), type) !=
           m_availableInterfaceTypes.end();
}

// Writes the form that decodeNetworkPathState() reads, so a key changed here must change there
// too.
void to_json(Json& json, const NetworkPathState& state)
{
    json = Json::object();
    json["status"] = state.status();
    json["availableInterfaces"] = state.availableInterfaces();
    json["availableInterfaceTypes"] = state.availableInterfaceTypes();
    // An empty optional leaves its key out instead of writing null.
    if (state.activeInterfaceName()) {
        json["activeInterfaceName"] = *state.activeInterfaceName();
    }
    if (state.activeInterfaceType()) {
        json["activeInterfaceType"] = *state.activeInterfaceType();
    }
    json["isExpensive"] = state.isExpensive();
    json["isConstrained"] = state.isConstrained();
}

namespace {
// Returns a reference into the container, so the container must outlive its use.
const Json& requireArray(const Json& container, std::string_view key)
{
    const Json& value = keyed::require(container, key);
    if (!value.is_array()) {
        // The message names the JSON type that was found: a text in place of the list gives
        // "Expected a list but found string".
        throw DecodingError(DecodingError::Kind::typeMismatch, std::string(key),
                            "Expected a list but found " + std::string(value.type_name()));
    }
    return value;
}
} // namespace

// Reads every field into a local and builds the state last, so an exception on the way leaves no
// half-filled state.
NetworkPathState decodeNetworkPathState(const Json& json)
{
    using namespace keyed;
    const Status status = decodeEnum<Status>(require(json, "status"), "status");

    std::vector<NetworkInterface> interfaces;
    for (const Json& element : requireArray(json, "availableInterfaces")) {
        interfaces.push_back(decodeNetworkInterface(element));
    }
    std::vector<Type> types;
    for (const Json& element : requireArray(json, "availableInterfaceTypes")) {
        // Each element is decoded under the list's key, so an error names the list and not the
        // position in it.
        types.push_back(decodeEnum<Type>(element, "availableInterfaceTypes"));
    }
    std::optional<std::string> activeName;
    // A null pointer leaves the name empty, matching the key that to_json() omits. The type below
    // works the same way.
    if (const Json* value = optional(json, "activeInterfaceName")) {
        activeName = decodeString(*value, "activeInterfaceName");
    }
    std::optional<Type> activeType;
    if (const Json* value = optional(json, "activeInterfaceType")) {
        activeType = decodeEnum<Type>(*value, "activeInterfaceType");
    }
    // Both flags are fetched through require(), so the constructor's defaults do not stand in for
    // them.
    const bool isExpensive = decodeBool(require(json, "isExpensive"), "isExpensive");
    const bool isConstrained = decodeBool(require(json, "isConstrained"), "isConstrained");
    return NetworkPathState(status, std::move(interfaces), std::move(types), std::move(activeName),
                            activeType, isExpensive, isConstrained);
}

} // namespace nimbrel

// Combines the same seven fields that operator== compares, so equal states get equal hashes. A
// field left out would only cost more collisions, but hashing something that equality ignores
// would break lookups.
std::size_t std::hash<nimbrel::NetworkPathState>::operator()(
    const nimbrel::NetworkPathState& state) const noexcept
{
    std::size_t seed = nimbrel::hashFields(nimbrel::rawValue(state.status()));
    // List elements are added in order, which fits equality, where order matters too.
    for (const auto& interface : state.availableInterfaces()) {
        nimbrel::hashCombine(seed, interface);
    }
    for (const auto type : state.availableInterfaceTypes()) {
        nimbrel::hashCombine(seed, nimbrel::rawValue(type));
    }
    nimbrel::hashCombine(seed, state.activeInterfaceName());
    nimbrel::hashCombine(seed, state.activeInterfaceType());
    nimbrel::hashCombine(seed, state.isExpensive());
    nimbrel::hashCombine(seed, state.isConstrained());
    return seed;
}
