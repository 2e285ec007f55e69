#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>

#include <QCoroTask>
#include <QPointer>
#include <QTimer>

namespace nimbrel {

class NetworkPathManager;

// The sampling loop of one monitoring run: sleep for the sampling interval, sample if the run is
// still current, again. It sleeps on a timer, so no thread waits, and ends when cancelled or
// when the manager is gone.
class SamplingTask : public std::enable_shared_from_this<SamplingTask> {
public:
    static std::shared_ptr<SamplingTask> start(QPointer<NetworkPathManager> manager,
                                               std::uint64_t sessionID);

    // Ends the loop; a sleep in progress ends at once.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    SamplingTask() = default;
    static QCoro::Task<> run(std::shared_ptr<SamplingTask> task,
                             QPointer<NetworkPathManager> manager, std::uint64_t sessionID);
    struct Sleep;
    Sleep sleep();
    void wake();

    bool m_cancelled = false;
    QTimer m_timer;
    std::coroutine_handle<> m_sleeper;
};

} // namespace nimbrel
