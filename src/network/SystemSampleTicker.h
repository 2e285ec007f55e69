// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SampleTicking.h"

#include <utility>

#include <QTimer>

namespace nimbrel {

// Wakes on a precise single-shot timer of the event loop, so no thread waits. A coarse timer
// could stretch a one-second interval by 5 %.
class SystemSampleTicker : public SampleTicking {
public:
    SystemSampleTicker();

    void schedule(std::chrono::nanoseconds interval, std::function<void()> wake) override;
    void cancel() override;

private:
    QTimer m_timer;
    std::function<void()> m_wake;
};

} // namespace nimbrel
