// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/TcpSocketsReading.h"
#include "apps/linux/SockDiagMessages.h"
#include "base/linux/NetlinkSocket.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace nimbrel {

// The TCP sockets of this network namespace, IPv4 and IPv6, of every user, read from the
// kernel's socket diagnostics (NETLINK_SOCK_DIAG), which need no privilege. A walk of the whole
// table costs milliseconds; finding known sockets again by their addresses costs a fraction.
class SystemTcpSockets : public TcpSocketsReading {
public:
    // Nothing when the kernel refuses the socket; `error` is then its errno. Hears of closing
    // sockets from then on, where the kernel lets it (since Linux 4.5).
    static std::optional<SystemTcpSockets> open(int& error);

    int discover(std::vector<TcpSocketSample>& sockets) override;
    int lookUp(std::span<const std::uint64_t> cookies,
               std::vector<TcpSocketSample>& sockets) override;
    int takeClosed(std::vector<TcpSocketSample>& closed) override;

    // The descriptor that becomes readable when sockets close; -1 without.
    int closedDescriptor() const { return m_destroyed ? m_destroyed->descriptor() : -1; }

private:
    SystemTcpSockets(netlink::NetlinkSocket requests,
                     std::optional<netlink::NetlinkSocket> destroyed)
        : m_requests(std::move(requests)), m_destroyed(std::move(destroyed))
    {}

    netlink::NetlinkSocket m_requests;
    std::optional<netlink::NetlinkSocket> m_destroyed;
    // Where each socket of the latest discovery is.
    std::unordered_map<std::uint64_t, sockdiag::TcpSocketAddress> m_addresses;
};

} // namespace nimbrel
