// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/linux/NetlinkSocket.h"
#include "network/NetworkPathState.h"

#include <functional>
#include <optional>

namespace nimbrel {

// Works out the current network path from scratch: the kernel's own route lookup for a public
// IPv4 destination (IPv6 when IPv4 has no route) names the interface traffic would leave by.
// That lookup follows policy routing, so a VPN that takes the traffic is the path.
class PathStateReader {
public:
    // Whether the connection is metered, when something on the system knows; nothing otherwise.
    using MeteredQuery = std::function<std::optional<bool>()>;

    // On failure returns nothing and sets `error`.
    static std::optional<PathStateReader> open(int& error, MeteredQuery metered = {});

    // Nothing when the kernel's state could not be read this time (a dump that churn kept
    // interrupting, a full socket buffer): that says nothing about the path, and the caller
    // reads again later. Only a route lookup that answers "no route" makes a path unsatisfied.
    std::optional<NetworkPathState> read();

private:
    // The interface of the route to a public address of `family`: absent when there is no
    // route; `transient` set when the lookup itself failed for the moment.
    struct Route {
        std::optional<std::uint32_t> interface;
        bool transient = false;
    };

    PathStateReader(netlink::NetlinkSocket socket, MeteredQuery metered);
    Route routeInterface(int family);

    netlink::NetlinkSocket m_socket;
    MeteredQuery m_metered;
};

} // namespace nimbrel
