// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/TcpSocketSample.h"
#include "base/linux/NetlinkSocket.h"

#include <optional>
#include <vector>

namespace nimbrel {

// The TCP sockets of this network namespace, IPv4 and IPv6, of every user, read from the
// kernel's socket diagnostics (NETLINK_SOCK_DIAG), which need no privilege.
class SystemTcpSockets {
public:
    // Nothing when the kernel refuses the socket; `error` is then its errno.
    static std::optional<SystemTcpSockets> open(int& error);

    // Every socket that has its byte counts, appended to `sockets`. Returns 0 or an errno.
    int dump(std::vector<TcpSocketSample>& sockets);

private:
    explicit SystemTcpSockets(netlink::NetlinkSocket socket) : m_socket(std::move(socket)) {}

    netlink::NetlinkSocket m_socket;
};

} // namespace nimbrel
