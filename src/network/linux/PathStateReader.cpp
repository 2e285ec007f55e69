// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathStateReader.h"

#include "LinkTable.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <linux/rtnetlink.h>
#include <net/if.h>

namespace nimbrel {

namespace {

using Type = NetworkInterface::InterfaceType;
using Status = NetworkPathState::ConnectivityStatus;

// Any public address will do: the lookup sends nothing, it only asks which way traffic would go.
constexpr const char* publicIPv4 = "1.1.1.1";
constexpr const char* publicIPv6 = "2606:4700:4700::1111";

// Loopback is left out, so read() never lists it among the available interfaces. The active link
// has to pass this test as well before it is listed.
bool isUsable(const LinkTable::Link& link)
{
    return (link.flags & IFF_UP) && (link.flags & IFF_RUNNING) && !(link.flags & IFF_LOOPBACK);
}

// IFF_LOWER_UP lives in <linux/if.h>, which cannot be included beside <net/if.h>.
constexpr std::uint32_t lowerUp = 1u << 16;

// Stricter than isUsable about the lower layer: a link that is up and running but lacks
// IFF_LOWER_UP is still listed as available, yet leaves the path unsatisfied when it is the active
// one.
bool hasCarrier(const LinkTable::Link& link)
{
    return (link.flags & IFF_UP) && (link.flags & IFF_RUNNING) && (link.flags & lowerUp);
}

// Failures that say the kernel could not answer just now, not that there is no route.
bool isTransient(int error)
{
    // Any other errno, ENETUNREACH for one, counts as a firm "no route", and read() acts on it
    // instead of asking its caller to try again.
    return error == EAGAIN || error == ENOBUFS || error == EINTR || error == EBUSY ||
           error == ENOMEM;
}

} // namespace

std::optional<PathStateReader> PathStateReader::open(int& error, MeteredQuery metered)
{
    auto socket = netlink::NetlinkSocket::open(error);
    if (!socket) {
        return std::nullopt;
    }
    return PathStateReader(std::move(*socket), std::move(metered));
}

PathStateReader::PathStateReader(netlink::NetlinkSocket socket, MeteredQuery metered)
    : m_socket(std::move(socket)), m_metered(std::move(metered))
{}

PathStateReader::Route PathStateReader::routeInterface(int family)
{
    // Big enough for either family. IPv4 fills only the first 4 bytes, and the span below is cut
    // to that size because routeLookupRequest derives the prefix length from it.
    std::array<std::byte, 16> address{};
    const std::size_t size = family == AF_INET ? 4 : 16;
    if (::inet_pton(family, family == AF_INET ? publicIPv4 : publicIPv6, address.data()) != 1) {
        return {};
    }
    const auto request = netlink::routeLookupRequest(family, std::span(address.data(), size));
    std::optional<std::uint32_t> outputInterface;
    // ENETUNREACH and friends: no route, so no path this way.
    const int error = m_socket.ask(RTM_GETROUTE, request, [&](const netlink::Message& message) {
        if (message.type == RTM_NEWROUTE) {
            outputInterface = netlink::parseRouteOutputInterface(message.payload);
        }
    });
    // An answer without an output interface also ends here: the interface stays empty and counts
    // as no route.
    if (error == 0) {
        return {outputInterface, false};
    }
    return {std::nullopt, isTransient(error)};
}

std::optional<NetworkPathState> PathStateReader::read()
{
    std::vector<netlink::LinkMessage> messages;
    // No statistics are requested, since the path needs only names, flags and kinds.
    if (netlink::dumpLinks(m_socket, false, messages) != 0) {
        return std::nullopt;
    }
    std::vector<LinkTable::Link> links;
    for (const auto& message : messages) {
        links.push_back(LinkTable::linkFrom(message));
    }

    Route route = routeInterface(AF_INET);
    // IPv6 is asked only when IPv4 firmly has no route. After a transient IPv4 failure an IPv6
    // answer could name an interface that IPv4 traffic does not use.
    if (!route.interface && !route.transient) {
        route = routeInterface(AF_INET6);
    }
    if (route.transient) {
        return std::nullopt;
    }
    const auto activeIndex = route.interface;
    const auto active = std::find_if(links.begin(), links.end(), [&](const auto& link) {
        // Without a route activeIndex is empty and nothing matches, so active becomes links.end().
        return activeIndex && link.index == *activeIndex;
    });

    // The usable interfaces, the active one first, each with its own kind.
    std::vector<NetworkInterface> available;
    // Each kind once, in order of first appearance: links of kinds A, B, A give A, B.
    std::vector<Type> types;
    auto add = [&](const LinkTable::Link& link) {
        available.emplace_back(link.name, link.index, link.classification.type, true);
        if (std::find(types.begin(), types.end(), link.classification.type) == types.end()) {
            types.push_back(link.classification.type);
        }
    };
    if (active != links.end() && isUsable(*active)) {
        add(*active);
    }
    for (const auto& link : links) {
        // Skips the active link, which was added above. The test against end() has to come first,
        // as active may not be dereferenced without a match.
        if (isUsable(link) && (active == links.end() || link.index != active->index)) {
            add(link);
        }
    }

    if (active == links.end()) {
        return NetworkPathState(Status::unsatisfied, std::move(available), std::move(types),
                                std::nullopt, std::nullopt);
    }
    const Type activeType = active->classification.type;
    const bool satisfied = hasCarrier(*active);
    bool isExpensive = activeType == Type::cellular;
    // The query runs only when its answer can change the result: on a satisfied path that is not
    // already expensive for being cellular. An empty query would throw if called, and an unknown
    // answer counts as not expensive.
    if (satisfied && !isExpensive && m_metered) {
        isExpensive = m_metered().value_or(false);
    }
    return NetworkPathState(satisfied ? Status::satisfied : Status::unsatisfied,
                            std::move(available), std::move(types), active->name, activeType,
                            isExpensive, false);
}

} // namespace nimbrel
