// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SockDiagMessages.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace nimbrel::sockdiag {

// Builds the socket-diagnostics requests for TCP sockets and turns the kernel's answers into
// samples. The two requests differ only in the socket id: a dump leaves it zero, a look-up copies
// in the bytes that parseTcpSocket took from an earlier answer, so a socket must have been parsed
// once before it can be asked for again. The functions share no state. The assertions tie the
// header's plain numbers to the kernel's own, so that a mismatch stops the build.
static_assert(byFamily == SOCK_DIAG_BY_FAMILY);
static_assert(tcpDestroyGroup == SKNLGRP_INET_TCP_DESTROY);
static_assert(tcp6DestroyGroup == SKNLGRP_INET6_TCP_DESTROY);
// The id is copied whole in both directions, so a difference in size would cut it short or run
// past its end.
static_assert(sizeof(TcpSocketAddress::id) == sizeof(inet_diag_sockid));

namespace {

// TCP_LISTEN of the kernel's socket states (not in its UAPI headers; glibc's netinet/tcp.h
// names it too, but clashes with linux/tcp.h).
constexpr std::uint8_t listenState = 10;

// The kernel's tcp_info grows at its end; the counts lie at fixed places in what it sends.
constexpr std::size_t bytesAckedOffset = offsetof(tcp_info, tcpi_bytes_acked);
constexpr std::size_t bytesReceivedOffset = offsetof(tcp_info, tcpi_bytes_received);

std::uint64_t readU64(netlink::Bytes bytes, std::size_t offset)
{
    // Copied rather than cast, as the offset need not be aligned for 64 bits. The caller must have
    // checked that eight bytes lie there.
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The addresses are in network order: 127.0.0.0/8, ::1 and ::ffff:127.0.0.0/104.
bool isLoopback(std::uint8_t family, const __be32 (&address)[4])
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(address);
    if (family == AF_INET) {
        return bytes[0] == 127;
    }
    static constexpr unsigned char v6Loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr unsigned char v4Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(bytes, v6Loopback, 16) == 0 ||
           (std::memcmp(bytes, v4Mapped, 12) == 0 && bytes[12] == 127);
}

} // namespace

std::vector<std::byte> tcpDumpRequest(std::uint8_t family)
{
    inet_diag_req_v2 request{};
    request.sdiag_family = family;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0U;
    // Extensions are asked for by bit, counted from one: INET_DIAG_INFO is 2, so this sets bit 1.
    request.idiag_ext = 1U << (INET_DIAG_INFO - 1);
    std::vector<std::byte> bytes(sizeof request);
    std::memcpy(bytes.data(), &request, sizeof request);
    return bytes;
}

std::vector<std::byte> tcpLookUpRequest(const TcpSocketAddress& address)
{
    inet_diag_req_v2 request{};
    request.sdiag_family = address.family;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0U;
    request.idiag_ext = 1U << (INET_DIAG_INFO - 1);
    std::memcpy(&request.id, address.id.data(), sizeof request.id);
    std::vector<std::byte> bytes(sizeof request);
    std::memcpy(bytes.data(), &request, sizeof request);
    return bytes;
}

std::optional<TcpSocketSample> parseTcpSocket(netlink::Bytes payload, TcpSocketAddress* address)
{
    const auto header = netlink::readHeader<inet_diag_msg>(payload);
    if (!header || (header->idiag_family != AF_INET && header->idiag_family != AF_INET6)) {
        return std::nullopt;
    }
    const netlink::AttributeTable attributes(
        netlink::attributesAfter(payload, sizeof(inet_diag_msg)), INET_DIAG_CGROUP_ID);
    const auto info = attributes.get(INET_DIAG_INFO);
    // The sent count lies before the received one, so this one check covers both reads below.
    if (!info || info->size() < bytesReceivedOffset + sizeof(std::uint64_t)) {
        return std::nullopt;
    }
    TcpSocketSample sample;
    // The kernel sends the cookie as two 32-bit halves, low one first: {5, 1} gives 0x100000005.
    // Widening before the shift keeps the high half.
    sample.cookie =
        static_cast<std::uint64_t>(header->id.idiag_cookie[1]) << 32U | header->id.idiag_cookie[0];
    sample.cgroupId = attributes.value<std::uint64_t>(INET_DIAG_CGROUP_ID).value_or(0);
    sample.uid = header->idiag_uid;
    sample.inode = header->idiag_inode;
    // A socket bound to a loopback address talks to loopback addresses only, and a listening
    // one has no peer yet.
    sample.loopback = isLoopback(header->idiag_family, header->id.idiag_src);
    sample.listening = header->idiag_state == listenState;
    sample.localPort = ntohs(header->id.idiag_sport);
    sample.bytesSent = readU64(*info, bytesAckedOffset);
    sample.bytesReceived = readU64(*info, bytesReceivedOffset);
    // Reached only once the message has passed the checks, so a refused one leaves `address`
    // untouched.
    if (address) {
        address->family = header->idiag_family;
        std::memcpy(address->id.data(), &header->id, sizeof header->id);
    }
    return sample;
}

} // namespace nimbrel::sockdiag
