// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/TcpSocketSample.h"
#include "base/linux/NetlinkAttributes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nimbrel::sockdiag {

// The netlink message type of socket-diagnostics requests and of their answers
// (SOCK_DIAG_BY_FAMILY).
constexpr std::uint16_t byFamily = 20;

// The request for every TCP socket of `family` (AF_INET or AF_INET6), in every state, with its
// tcp_info.
std::vector<std::byte> tcpDumpRequest(std::uint8_t family);

// One TCP socket of a dump's answer (or of a destroy notification, which has the same form);
// nothing when the message is too short for its header, is of another family, or lacks the
// tcp_info with the byte counts (a socket in TIME_WAIT or half open, of which the kernel tells
// only the addresses).
std::optional<TcpSocketSample> parseTcpSocket(netlink::Bytes payload);

} // namespace nimbrel::sockdiag
