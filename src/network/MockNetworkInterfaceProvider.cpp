// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MockNetworkInterfaceProvider.h"

namespace nimbrel {

// Answers each statistics request from a stored list or error that the setters replace between
// calls. The setters, the counter and the request share one mutex, so they may run on different
// threads.
MockNetworkInterfaceProvider::MockNetworkInterfaceProvider(
    std::vector<NetworkInterfaceStatistics> statistics)
    : m_stubbedStatistics(std::move(statistics))
{}

void MockNetworkInterfaceProvider::setStatistics(std::vector<NetworkInterfaceStatistics> statistics)
{
    std::lock_guard lock(m_mutex);
    m_stubbedStatistics = std::move(statistics);
}

void MockNetworkInterfaceProvider::setError(std::optional<NetworkInterfaceProviderError> error)
{
    std::lock_guard lock(m_mutex);
    m_shouldFailWithError = std::move(error);
}

std::int64_t MockNetworkInterfaceProvider::callCount() const
{
    std::lock_guard lock(m_mutex);
    return m_callCount;
}

QCoro::Task<std::vector<NetworkInterfaceStatistics>>
MockNetworkInterfaceProvider::currentInterfaceStatistics()
{
    std::unique_lock lock(m_mutex);
    ++m_callCount;
    // The error wins over the list, and the call is already counted. Thrown inside a coroutine, it
    // surfaces where the task is awaited.
    if (m_shouldFailWithError) {
        const NetworkInterfaceProviderError error = *m_shouldFailWithError;
        lock.unlock();
        throw error;
    }
    // Copied under the lock, so a later setStatistics() cannot alter this result.
    std::vector<NetworkInterfaceStatistics> statistics = m_stubbedStatistics;
    lock.unlock();
    co_return statistics;
}

} // namespace nimbrel
