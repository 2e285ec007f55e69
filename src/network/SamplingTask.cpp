// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplingTask.h"

namespace nimbrel {

// Suspends the loop until the ticker or cancel() wakes it. If the task is already cancelled, it
// does not suspend and schedules nothing.
struct SamplingTask::Sleep {
    SamplingTask& task;
    bool await_ready() const noexcept { return task.m_cancelled; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The handle is stored before the wake-up is scheduled, so wake() has something to resume.
        // The ticker holds the task weakly.
        task.m_sleeper = handle;
        task.m_ticker->schedule(task.m_interval, [weak = task.weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->wake();
            }
        });
    }
    void await_resume() const noexcept {}
};

SamplingTask::SamplingTask(std::shared_ptr<SampleTicking> ticker, std::chrono::nanoseconds interval)
    : m_ticker(std::move(ticker)), m_interval(interval)
{}

SamplingTask::Sleep SamplingTask::sleep()
{
    return Sleep{*this};
}

void SamplingTask::wake()
{
    // Cleared before resuming, because the resumed loop may sleep again and store a new handle. A
    // second wake-up finds none and does nothing.
    if (auto handle = std::exchange(m_sleeper, {})) {
        handle.resume();
    }
}

QCoro::Task<> SamplingTask::run(std::shared_ptr<SamplingTask> task, Sample sample)
{
    while (!task->isCancelled()) {
        co_await task->sleep();
        // Cancelling also wakes the sleeper, so this check prevents one last sample.
        if (task->isCancelled()) {
            co_return;
        }
        co_await sample();
    }
}

std::shared_ptr<SamplingTask> SamplingTask::start(std::shared_ptr<SampleTicking> ticker,
                                                  std::chrono::nanoseconds interval, Sample sample)
{
    std::shared_ptr<SamplingTask> task(new SamplingTask(std::move(ticker), interval));
    // The loop owns the task for as long as it runs.
    run(task, std::move(sample));
    return task;
}

void SamplingTask::cancel()
{
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    // Without a sleeper the loop is busy elsewhere and sees the flag at its next check.
    if (m_sleeper) {
        m_ticker->cancel();
        // Wake the loop on a later turn of the event loop, so it ends outside our caller.
        QMetaObject::invokeMethod(
            &m_context, [self = shared_from_this()] { self->wake(); }, Qt::QueuedConnection);
    }
}

} // namespace nimbrel
