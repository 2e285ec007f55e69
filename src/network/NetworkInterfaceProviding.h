// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkInterfaceProviderError.h"
#include "NetworkInterfaceStatistics.h"

#include <vector>

#include <QCoroTask>

namespace nimbrel {

// A source of every interface's counters.
class NetworkInterfaceProviding {
public:
    virtual ~NetworkInterfaceProviding() = default;

    // All records carry the same instant. Throws NetworkInterfaceProviderError.
    virtual QCoro::Task<std::vector<NetworkInterfaceStatistics>> currentInterfaceStatistics() = 0;
};

} // namespace nimbrel
