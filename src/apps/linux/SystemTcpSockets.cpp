// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemTcpSockets.h"

#include "SockDiagMessages.h"

#include <sys/socket.h>

namespace nimbrel {

std::optional<SystemTcpSockets> SystemTcpSockets::open(int& error)
{
    auto socket =
        netlink::NetlinkSocket::open(error, {}, false, netlink::NetlinkSocket::sockDiagProtocol);
    if (!socket) {
        return std::nullopt;
    }
    return SystemTcpSockets(std::move(*socket));
}

int SystemTcpSockets::dump(std::vector<TcpSocketSample>& sockets)
{
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        const std::size_t before = sockets.size();
        const auto request = sockdiag::tcpDumpRequest(family);
        const int error = m_socket.dump(
            sockdiag::byFamily, request,
            [&](const netlink::Message& message) {
                if (message.type != sockdiag::byFamily) {
                    return;
                }
                if (auto sample = sockdiag::parseTcpSocket(message.payload)) {
                    sockets.push_back(*sample);
                }
            },
            // An interrupted dump is read again from the start.
            [&] { sockets.resize(before); });
        if (error != 0) {
            return error;
        }
    }
    return 0;
}

} // namespace nimbrel
