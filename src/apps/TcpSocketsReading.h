// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/TcpSocketSample.h"

#include <cstdint>
#include <span>
#include <vector>

namespace nimbrel {

// Where the TCP sockets' counts come from: a full walk of the kernel's table now and then, the
// known sockets found again each second, and the last counts of each socket that closed.
class TcpSocketsReading {
public:
    virtual ~TcpSocketsReading() = default;

    // Every socket with byte counts, appended to `sockets`. Returns 0 or an errno.
    virtual int discover(std::vector<TcpSocketSample>& sockets) = 0;
    // The sockets among `cookies` (each found by the latest discovery) that are still open, with
    // their counts now, appended to `sockets`. Returns 0 or an errno.
    virtual int lookUp(std::span<const std::uint64_t> cookies,
                       std::vector<TcpSocketSample>& sockets) = 0;
    // The last counts of the sockets destroyed since the previous call, appended to `closed`;
    // the kernel tells only their cookie, their local port and their counts. Returns 0, or
    // ENOBUFS when some were missed.
    virtual int takeClosed(std::vector<TcpSocketSample>& closed) = 0;
};

} // namespace nimbrel
