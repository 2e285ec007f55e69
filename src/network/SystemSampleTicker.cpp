// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemSampleTicker.h"

#include "AsyncStream.h"

namespace nimbrel {

SystemSampleTicker::SystemSampleTicker()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // What the tick measured reaches its readers as soon as the tick is done.
        const ResumptionScope scope;
        if (auto wake = std::exchange(m_wake, {})) {
            wake();
        }
    });
}

void SystemSampleTicker::schedule(std::chrono::nanoseconds interval, std::function<void()> wake)
{
    m_wake = std::move(wake);
    m_timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(interval));
}

void SystemSampleTicker::cancel()
{
    m_timer.stop();
    m_wake = {};
}

} // namespace nimbrel
