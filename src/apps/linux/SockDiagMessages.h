// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/TcpSocketSample.h"
#include "base/linux/NetlinkAttributes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace nimbrel::sockdiag {

// The netlink message type of socket-diagnostics requests and of their answers
// (SOCK_DIAG_BY_FAMILY).
constexpr std::uint16_t byFamily = 20;

// The groups whose members hear of each TCP socket the kernel destroys, with its last counts
// (SKNLGRP_INET_TCP_DESTROY, SKNLGRP_INET6_TCP_DESTROY).
constexpr unsigned tcpDestroyGroup = 1;
constexpr unsigned tcp6DestroyGroup = 3;

// Where a socket is, as the kernel finds it again: its family and its addresses, ports,
// interface and cookie (struct inet_diag_sockid, as the kernel sent it).
struct TcpSocketAddress {
    std::uint8_t family = 0;
    std::array<std::byte, 48> id{};
};

// The request for every TCP socket of `family` (AF_INET or AF_INET6), in every state, with its
// tcp_info.
std::vector<std::byte> tcpDumpRequest(std::uint8_t family);

// One TCP socket of a dump's answer (or of a destroy notification, which has the same form);
// nothing when the message is too short for its header, is of another family, or lacks the
// tcp_info with the byte counts (a socket in TIME_WAIT or half open, of which the kernel tells
// only the addresses).
// Where it is, in `address`, when asked for.
std::optional<TcpSocketSample> parseTcpSocket(netlink::Bytes payload,
                                              TcpSocketAddress* address = nullptr);

// The request for the one socket at `address`, with its tcp_info; the kernel refuses it once that
// socket is gone, even when another has taken its addresses (the cookie differs).
std::vector<std::byte> tcpLookUpRequest(const TcpSocketAddress& address);

} // namespace nimbrel::sockdiag
