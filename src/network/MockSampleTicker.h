// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SampleTicking.h"

#include <optional>
#include <utility>

namespace nimbrel {

// A ticker that wakes only when told to, so that sampling runs tick by tick without waiting.
// Counts its calls.
class MockSampleTicker : public SampleTicking {
public:
    void schedule(std::chrono::nanoseconds interval, std::function<void()> wake) override
    {
        ++m_scheduleCount;
        m_interval = interval;
        m_wake = std::move(wake);
    }
    void cancel() override
    {
        ++m_cancelCount;
        m_wake = {};
    }

    // Wakes the sleeper as the interval's end would; returns whether one was waiting.
    bool tick()
    {
        auto wake = std::exchange(m_wake, {});
        if (wake) {
            wake();
        }
        return static_cast<bool>(wake);
    }

    bool isScheduled() const { return static_cast<bool>(m_wake); }
    std::optional<std::chrono::nanoseconds> lastInterval() const { return m_interval; }
    int scheduleCount() const { return m_scheduleCount; }
    int cancelCount() const { return m_cancelCount; }

private:
    std::function<void()> m_wake;
    std::optional<std::chrono::nanoseconds> m_interval;
    int m_scheduleCount = 0;
    int m_cancelCount = 0;
};

} // namespace nimbrel
