// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/ApplicationIdentity.h"
#include "apps/TcpSocketSample.h"

namespace nimbrel {

// Names the application a socket belongs to, from its cgroup, its owner and its inode.
class ApplicationIdentifying {
public:
    virtual ~ApplicationIdentifying() = default;

    // Asked once for each socket, when it is first seen.
    virtual ApplicationIdentity identify(const TcpSocketSample& socket) = 0;
    // Called before the sockets of a new walk of the table are identified: what was learnt of
    // cgroups and processes may have changed since the previous one.
    virtual void forgetWhatMayHaveChanged() = 0;
};

} // namespace nimbrel
