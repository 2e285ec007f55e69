// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PathMonitorProviding.h"

#include <cstdint>
#include <mutex>

namespace nimbrel {

// Records starts and cancellations, and delivers the path states a test hands it.
class MockPathMonitorProvider : public PathMonitorProviding {
public:
    void startMonitoring(QThread* queue, PathUpdateHandler pathUpdateHandler) override;
    void cancelMonitoring() override;

    // Calls the stored handler at once, on the caller's thread; nothing happens without one.
    void simulatePathUpdate(const NetworkPathState& state);

    std::int64_t startCount() const;
    std::int64_t cancelCount() const;
    bool isRunning() const;

private:
    mutable std::mutex m_mutex;
    PathUpdateHandler m_updateHandler;
    std::int64_t m_startCount = 0;
    std::int64_t m_cancelCount = 0;
    bool m_isRunning = false;
};

} // namespace nimbrel
