// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/ApplicationIdentifying.h"

#include <string>

namespace nimbrel {

// Names each socket's application by its cgroup: "app<cgroup id>"; counts what was asked.
class MockApplicationIdentifier : public ApplicationIdentifying {
public:
    ApplicationIdentity identify(const TcpSocketSample& socket) override
    {
        ++identifyCalls;
        const std::string name = "app" + std::to_string(socket.cgroupId);
        return {name, name, {}};
    }
    void forgetWhatMayHaveChanged() override { ++forgetCalls; }

    int identifyCalls = 0;
    int forgetCalls = 0;
};

} // namespace nimbrel
