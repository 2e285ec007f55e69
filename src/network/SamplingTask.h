// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SampleTicking.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

#include <QCoroTask>
#include <QObject>

namespace nimbrel {

// The sampling loop of one monitoring run: sleep for the interval, take a sample, again. It
// sleeps on a ticker, so no thread waits, and ends when cancelled. What a sample is, and whether
// it is still wanted, is the caller's: the loop knows nothing of who started it.
class SamplingTask : public std::enable_shared_from_this<SamplingTask> {
public:
    using Sample = std::function<QCoro::Task<>()>;

    static std::shared_ptr<SamplingTask> start(std::shared_ptr<SampleTicking> ticker,
                                               std::chrono::nanoseconds interval, Sample sample);

    // Ends the loop; a sleep in progress ends at once.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    SamplingTask(std::shared_ptr<SampleTicking> ticker, std::chrono::nanoseconds interval);
    static QCoro::Task<> run(std::shared_ptr<SamplingTask> task, Sample sample);
    struct Sleep;
    Sleep sleep();
    void wake();

    const std::shared_ptr<SampleTicking> m_ticker;
    const std::chrono::nanoseconds m_interval;
    bool m_cancelled = false;
    // Where a cancelled sleep is woken, on a later turn of the event loop.
    QObject m_context;
    std::coroutine_handle<> m_sleeper;
};

} // namespace nimbrel
