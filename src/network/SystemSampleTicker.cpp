// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemSampleTicker.h"

#include "AsyncStream.h"

namespace nimbrel {

SystemSampleTicker::SystemSampleTicker()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
}

void SystemSampleTicker::fire()
{
    // What the tick measured reaches its readers as soon as the tick is done.
    const ResumptionScope scope;
    m_waking = true;
    m_rescheduled = false;
    if (auto wake = std::exchange(m_wake, {})) {
        wake();
    }
    m_waking = false;
    if (!m_rescheduled) {
        m_timer.stop();
    }
}

void SystemSampleTicker::schedule(std::chrono::nanoseconds interval, std::function<void()> wake)
{
    m_wake = std::move(wake);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(interval);
    // Asked for from within a wake-up at the same interval: the running timer already fires one
    // interval after this wake-up.
    if (!(m_waking && m_timer.isActive() && m_timer.intervalAsDuration() == milliseconds)) {
        m_timer.start(milliseconds);
    }
    m_rescheduled = m_waking;
}

void SystemSampleTicker::cancel()
{
    m_timer.stop();
    m_wake = {};
}

} // namespace nimbrel
