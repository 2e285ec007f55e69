// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SampleTicking.h"

#include <utility>

#include <QTimer>

namespace nimbrel {

// Wakes on a precise timer of the event loop, so no thread waits. A coarse timer could stretch a
// one-second interval by 5 %. The timer repeats while each wake-up asks for the next one at the
// same interval: the loop keeps its cadence, and the event loop keeps one timer registered
// rather than a new one every second.
class SystemSampleTicker : public SampleTicking {
public:
    SystemSampleTicker();

    void schedule(std::chrono::nanoseconds interval, std::function<void()> wake) override;
    void cancel() override;

private:
    void fire();

    QTimer m_timer;
    std::function<void()> m_wake;
    bool m_waking = false;
    bool m_rescheduled = false;
};

} // namespace nimbrel
