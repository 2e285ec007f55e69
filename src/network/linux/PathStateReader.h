#pragma once

#include "NetlinkSocket.h"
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

    // An unreadable kernel state reads as no path.
    NetworkPathState read();

private:
    PathStateReader(netlink::NetlinkSocket socket, MeteredQuery metered);
    std::optional<std::uint32_t> routeInterface(int family);

    netlink::NetlinkSocket m_socket;
    MeteredQuery m_metered;
};

} // namespace nimbrel
