// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for everything that reads a datagram the kernel sent: the message walk, the
// reply reader (as for a dump and as for a single request), the link, statistics and route
// replies with their attribute tables, the link table's update from link notifications, and the
// TCP sockets of a socket-diagnostics dump. Any bytes must be read without a crash, a leak or
// undefined behaviour.
#include "apps/linux/SockDiagMessages.h"
#include "base/linux/NetlinkReply.h"
#include "network/linux/LinkTable.h"
#include "network/linux/RouteMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace nimbrel;
using namespace nimbrel::netlink;

namespace {

// The request the recorded seeds answer, so that mutations of them reach the message handlers.
constexpr std::uint32_t seedSequence = 1;
constexpr std::uint32_t seedPort = 19404;
// Those of the socket-diagnostics seeds.
constexpr std::uint32_t sockDiagSeedPort = 14080;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes datagram(reinterpret_cast<const std::byte*>(data), size);
    LinkTable::Links links;
    (void)forEachMessage(datagram, [&](std::uint16_t type, std::uint16_t flags, std::uint32_t,
                                       std::uint32_t, Bytes payload) {
        if (payload.size() > size) {
            std::abort(); // a payload larger than the datagram it came in
        }
        if (const auto link = parseLink(payload); link && link->name.size() > payload.size()) {
            std::abort();
        }
        (void)parseLinkStatistics(payload);
        (void)parseRouteOutputInterface(payload);
        sockdiag::TcpSocketAddress address;
        (void)sockdiag::parseTcpSocket(payload, &address);
        LinkTable::apply(links, Message{type, flags, payload});
        return true;
    });

    const struct {
        std::uint32_t port;
        bool isDump;
    } requests[] = {{seedPort, true}, {seedPort, false}, {sockDiagSeedPort, true}};
    for (const auto& request : requests) {
        const bool isDump = request.isDump;
        ReplyReader reader(seedSequence, request.port, isDump);
        std::size_t handed = 0;
        const int error = reader.read(datagram, [&](const Message& message) {
            if (message.payload.size() > size || (!isDump && handed > 0)) {
                std::abort(); // outside the datagram, or a second answer to one request
            }
            ++handed;
        });
        if (error < 0) {
            std::abort();
        }
    }
    return 0;
}
