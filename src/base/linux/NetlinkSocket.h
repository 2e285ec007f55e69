// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/linux/NetlinkReply.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <sys/types.h>
#include <vector>

namespace nimbrel::netlink {

// A netlink socket, NETLINK_ROUTE unless another protocol is asked for: close-on-exec, strict
// request checking where the kernel has it, closed with the object. Requests block only for the
// kernel's own answer, which it produces at once.
class NetlinkSocket {
public:
    static constexpr int routeProtocol = 0;    // NETLINK_ROUTE
    static constexpr int sockDiagProtocol = 4; // NETLINK_SOCK_DIAG

    // The multicast groups to join (RTNLGRP_*, or SKNLGRP_* for socket diagnostics); none for a
    // socket that only asks. On failure returns nothing and sets `error` to the errno.
    static std::optional<NetlinkSocket> open(int& error,
                                             std::initializer_list<unsigned> groups = {},
                                             bool nonBlocking = false,
                                             int protocol = routeProtocol);

    NetlinkSocket(NetlinkSocket&& other) noexcept;
    NetlinkSocket& operator=(NetlinkSocket&& other) noexcept;
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    ~NetlinkSocket();

    int descriptor() const { return m_descriptor; }
    std::uint32_t portId() const { return m_portId; }

    // Asks for a dump and hands each message to `handler`. A dump the kernel marks as
    // interrupted (the table changed under it) is asked for again, after `restart`, so the
    // handler sees one consistent dump. Returns 0 or an errno.
    int dump(std::uint16_t type, Bytes request, const MessageHandler& handler,
             const std::function<void()>& restart);

    // Sends one request and hands its answer to `handler`. Returns 0 or an errno (the kernel's
    // NLMSG_ERROR included).
    int ask(std::uint16_t type, Bytes request, const MessageHandler& handler);

    // Sends each of `requests` (of one type, each answered by one message) and hands each answer
    // to `handler` with the index of its request, many requests to a datagram. A request the
    // kernel refuses (a socket that no longer exists, say) is passed over. Returns 0, or an errno
    // when the requests could not be sent or some answers were lost (the receive buffer
    // overflowed).
    int askEach(std::uint16_t type, std::span<const std::vector<std::byte>> requests,
                const std::function<void(std::size_t index, const Message&)>& handler);

    // Reads every notification that is waiting, without blocking. Returns 0, or ENOBUFS when the
    // kernel dropped notifications because we fell behind (the caller must resynchronise), or
    // another errno.
    int drainNotifications(const MessageHandler& handler);

private:
    NetlinkSocket(int descriptor, std::uint32_t portId, int protocol);

    // After a datagram did not fit: the rest of that answer may still be queued, so requests
    // continue on a new socket (request sockets join no groups) with four times the buffer.
    int startOverWithLargerBuffer();
    void growBuffer(std::size_t size);
    // Sends the request and reads its whole answer, starting over when it did not fit or (for
    // a dump) was interrupted.
    int transact(std::uint16_t type, bool isDump, Bytes request, const MessageHandler& handler,
                 const std::function<void()>& restart);
    struct Datagram {
        ssize_t size = 0;
        bool truncated = false;
        bool fromKernel = false;
    };
    // One recvmsg into the buffer, repeated on EINTR. Returns 0 or an errno.
    int receiveDatagram(int flags, Datagram& datagram);
    int send(std::uint16_t type, std::uint16_t flags, Bytes request, std::uint32_t sequence);
    // The requests in one datagram, with the sequence numbers from `firstSequence` on.
    int sendBatch(std::uint16_t type, std::span<const std::vector<std::byte>> requests,
                  std::uint32_t firstSequence);
    // Sends a whole datagram to the kernel, again after an interruption. Returns 0 or an errno.
    int sendDatagram(const std::vector<std::byte>& datagram);
    int receive(ReplyReader& reply, const MessageHandler& handler, bool& truncated);

    int m_descriptor = -1;
    std::uint32_t m_portId = 0;
    int m_protocol = routeProtocol;
    std::uint32_t m_sequence = 0;
    // Left uninitialised: most answers fill a few hundred bytes of it, and only the pages the
    // kernel writes into become resident.
    std::unique_ptr<std::byte[]> m_buffer;
    std::size_t m_bufferSize = 0;
};

} // namespace nimbrel::netlink
