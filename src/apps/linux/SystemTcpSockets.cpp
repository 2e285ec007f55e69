// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemTcpSockets.h"

#include <sys/socket.h>

namespace nimbrel {

// Lists TCP sockets, asks again about known ones and collects those that have closed, over two
// netlink sockets: one for requests, one for the kernel's destroy notifications. Failing to open
// the first fails the whole, while the second may be missing. The calls share the map from cookie
// to address: discover() fills it, lookUp() builds its requests from it, and takeClosed() removes
// what has closed. So discover() must run before lookUp() can find anything.
std::optional<SystemTcpSockets> SystemTcpSockets::open(int& error)
{
    auto requests =
        netlink::NetlinkSocket::open(error, {}, false, netlink::NetlinkSocket::sockDiagProtocol);
    if (!requests) {
        return std::nullopt;
    }
    // Without the groups, sockets that close between two looks lose their last second.
    int ignored = 0;
    auto destroyed = netlink::NetlinkSocket::open(
        ignored, {sockdiag::tcpDestroyGroup, sockdiag::tcp6DestroyGroup}, true,
        netlink::NetlinkSocket::sockDiagProtocol);
    return SystemTcpSockets(std::move(*requests), std::move(destroyed));
}

int SystemTcpSockets::discover(std::vector<TcpSocketSample>& sockets)
{
    m_addresses.clear();
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        // What the vector held before this family's dump. With three samples from IPv4, an
        // interrupted IPv6 dump goes back to those three and leaves them in place.
        const std::size_t before = sockets.size();
        const auto request = sockdiag::tcpDumpRequest(family);
        const int error = m_requests.dump(
            sockdiag::byFamily, request,
            [&](const netlink::Message& message) {
                if (message.type != sockdiag::byFamily) {
                    return;
                }
                sockdiag::TcpSocketAddress address;
                if (auto sample = sockdiag::parseTcpSocket(message.payload, &address)) {
                    sockets.push_back(*sample);
                    // A restart takes back the samples only; an address read a second time
                    // replaces the first under the same cookie.
                    m_addresses[sample->cookie] = address;
                }
            },
            // An interrupted dump is read again from the start.
            [&] { sockets.resize(before); });
        // What was read before the error stays in `sockets` and in the map.
        if (error != 0) {
            return error;
        }
    }
    return 0;
}

int SystemTcpSockets::lookUp(std::span<const std::uint64_t> cookies,
                             std::vector<TcpSocketSample>& sockets)
{
    std::vector<std::vector<std::byte>> requests;
    requests.reserve(cookies.size());
    for (const std::uint64_t cookie : cookies) {
        // Cookies the map does not know are passed over without an error, so there may be fewer
        // answers than cookies; match them by cookie, not by position.
        if (const auto found = m_addresses.find(cookie); found != m_addresses.end()) {
            requests.push_back(sockdiag::tcpLookUpRequest(found->second));
        }
    }
    return m_requests.askEach(sockdiag::byFamily, requests,
                              [&](std::size_t, const netlink::Message& message) {
                                  if (message.type != sockdiag::byFamily) {
                                      return;
                                  }
                                  if (auto sample = sockdiag::parseTcpSocket(message.payload)) {
                                      sockets.push_back(*sample);
                                  }
                              });
}

int SystemTcpSockets::takeClosed(std::vector<TcpSocketSample>& closed)
{
    // Without the notifications this reports success and adds nothing.
    if (!m_destroyed) {
        return 0;
    }
    return m_destroyed->drainNotifications([&](const netlink::Message& message) {
        if (message.type != sockdiag::byFamily) {
            return;
        }
        if (auto sample = sockdiag::parseTcpSocket(message.payload)) {
            // The socket is gone, so later look-ups no longer ask for it.
            m_addresses.erase(sample->cookie);
            closed.push_back(*sample);
        }
    });
}

} // namespace nimbrel
