// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiscardTarget.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace nimbrel::testing {

// Holds one unconnected IPv4 UDP socket for the object's lifetime and sends filler datagrams to
// port 9 of a fixed address.
DiscardTarget::DiscardTarget(const char* address)
    : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
{
    m_target.sin_family = AF_INET;
    m_target.sin_port = htons(9); // discard
    ::inet_pton(AF_INET, address, &m_target.sin_addr);
}

DiscardTarget::~DiscardTarget()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

bool DiscardTarget::send(std::size_t size) const
{
    const std::vector<char> payload(size, 'n');
    // A datagram goes out whole or sendto returns -1, which matches no size. A size of 0 sends an
    // empty datagram.
    return ::sendto(m_socket, payload.data(), payload.size(), 0,
                    reinterpret_cast<const sockaddr*>(&m_target),
                    sizeof m_target) == static_cast<ssize_t>(size);
}

} // namespace nimbrel::testing
