#include "SamplingTask.h"

#include "NetworkPathManager.h"
#include "preferences/AppConfiguration.h"

#include <chrono>
#include <cmath>

namespace nimbrel {

struct SamplingTask::Sleep {
    SamplingTask& task;
    bool await_ready() const noexcept { return task.m_cancelled; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        task.m_sleeper = handle;
        // Read anew before every sleep.
        const auto interval = std::chrono::nanoseconds(static_cast<std::int64_t>(
            std::llround(AppConfiguration::defaultSamplingIntervalSeconds * 1'000'000'000.0)));
        task.m_timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(interval));
    }
    void await_resume() const noexcept {}
};

SamplingTask::Sleep SamplingTask::sleep()
{
    return Sleep{*this};
}

void SamplingTask::wake()
{
    if (auto handle = std::exchange(m_sleeper, {})) {
        handle.resume();
    }
}

QCoro::Task<> SamplingTask::run(std::shared_ptr<SamplingTask> task,
                                QPointer<NetworkPathManager> manager, std::uint64_t sessionID)
{
    while (!task->isCancelled()) {
        co_await task->sleep();
        if (task->isCancelled() || !manager) {
            co_return;
        }
        if (manager->isMonitoring() && manager->currentSessionID() == sessionID) {
            (void)co_await manager->sampleCurrentSnapshot();
        }
    }
}

std::shared_ptr<SamplingTask> SamplingTask::start(QPointer<NetworkPathManager> manager,
                                                  std::uint64_t sessionID)
{
    std::shared_ptr<SamplingTask> task(new SamplingTask);
    task->m_timer.setSingleShot(true);
    // Precise: a coarse timer could stretch the interval by 5 %.
    task->m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&task->m_timer, &QTimer::timeout, [raw = task.get()] { raw->wake(); });
    // The loop owns the task for as long as it runs.
    run(task, std::move(manager), sessionID);
    return task;
}

void SamplingTask::cancel()
{
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    m_timer.stop();
    if (m_sleeper) {
        // Wake the loop on a later turn of the event loop, so it ends outside our caller.
        QMetaObject::invokeMethod(
            &m_timer, [self = shared_from_this()] { self->wake(); }, Qt::QueuedConnection);
    }
}

} // namespace nimbrel
