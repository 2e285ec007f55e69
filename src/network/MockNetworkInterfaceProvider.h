// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkInterfaceProviding.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace nimbrel {

// Hands back a scripted list or a scripted error, and counts the calls.
class MockNetworkInterfaceProvider : public NetworkInterfaceProviding {
public:
    explicit MockNetworkInterfaceProvider(std::vector<NetworkInterfaceStatistics> statistics = {});

    void setStatistics(std::vector<NetworkInterfaceStatistics> statistics);
    // Every following call fails with the error; absent clears it.
    void setError(std::optional<NetworkInterfaceProviderError> error);
    std::int64_t callCount() const;

    QCoro::Task<std::vector<NetworkInterfaceStatistics>> currentInterfaceStatistics() override;

private:
    mutable std::mutex m_mutex;
    std::vector<NetworkInterfaceStatistics> m_stubbedStatistics;
    std::optional<NetworkInterfaceProviderError> m_shouldFailWithError;
    std::int64_t m_callCount = 0;
};

} // namespace nimbrel
