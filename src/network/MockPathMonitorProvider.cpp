// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MockPathMonitorProvider.h"

namespace nimbrel {

// Keeps the latest handler under a mutex and passes it each simulated path state. The thread
// argument is ignored, and a second start without a cancel replaces the handler while still adding
// to the count.
void MockPathMonitorProvider::startMonitoring(QThread*, PathUpdateHandler pathUpdateHandler)
{
    std::lock_guard lock(m_mutex);
    ++m_startCount;
    m_isRunning = true;
    m_updateHandler = std::move(pathUpdateHandler);
}

void MockPathMonitorProvider::cancelMonitoring()
{
    std::lock_guard lock(m_mutex);
    ++m_cancelCount;
    m_isRunning = false;
    // Later simulated updates reach nobody, but one that has already copied the handler still
    // delivers.
    m_updateHandler = nullptr;
}

void MockPathMonitorProvider::simulatePathUpdate(const NetworkPathState& state)
{
    PathUpdateHandler handler;
    {
        std::lock_guard lock(m_mutex);
        // A copy, so a concurrent cancel cannot destroy the handler while it runs.
        handler = m_updateHandler;
    }
    // Outside the lock, so the handler may call back into the mock.
    if (handler) {
        handler(state);
    }
}

std::int64_t MockPathMonitorProvider::startCount() const
{
    std::lock_guard lock(m_mutex);
    return m_startCount;
}

std::int64_t MockPathMonitorProvider::cancelCount() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelCount;
}

bool MockPathMonitorProvider::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_isRunning;
}

} // namespace nimbrel
