// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace nimbrel {

// One TCP socket as the kernel's socket diagnostics tell of it: whose it is, which cgroup it
// was made in, and the bytes it has carried so far. Any user may read these of every socket.
struct TcpSocketSample {
    // The kernel's name for the socket, unique while the machine runs.
    std::uint64_t cookie = 0;
    // The inode of the cgroup v2 directory of the process that made it, which names the
    // desktop's scope of an application; 0 when the kernel does not tell.
    std::uint64_t cgroupId = 0;
    std::uint32_t uid = 0;
    // The socket's inode, as /proc/<pid>/fd names it; 0 once no process holds it.
    std::uint32_t inode = 0;
    // On a loopback address: traffic no network interface carries.
    bool loopback = false;
    // Waiting for connections; what it accepts shares its owner and its local port.
    bool listening = false;
    std::uint16_t localPort = 0;
    // Sent and acknowledged by the peer (tcpi_bytes_acked), and received
    // (tcpi_bytes_received): the payload, without headers or retransmissions; a connecting
    // socket counts its SYN as one byte sent, and each FIN counts as one byte.
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;

    friend bool operator==(const TcpSocketSample&, const TcpSocketSample&) = default;
};

} // namespace nimbrel
