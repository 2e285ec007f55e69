// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <netinet/in.h>

namespace nimbrel::testing {

// A UDP socket aimed at the discard port of an IPv4 address: traffic the interfaces count.
class DiscardTarget {
public:
    explicit DiscardTarget(const char* address);
    ~DiscardTarget();
    DiscardTarget(const DiscardTarget&) = delete;
    DiscardTarget& operator=(const DiscardTarget&) = delete;

    bool isOpen() const { return m_socket >= 0; }
    // One datagram of `size` bytes of payload; whether all of it went out.
    bool send(std::size_t size) const;

private:
    int m_socket = -1;
    sockaddr_in m_target{};
};

} // namespace nimbrel::testing
