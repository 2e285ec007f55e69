// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkPathManager.h"

#include "SamplingTask.h"
#include "SystemSampleTicker.h"
#include "base/AppLogger.h"
#include "network/linux/SystemNetworkInterfaceProvider.h"
#include "network/linux/SystemPathMonitorProvider.h"

#include <QPointer>

namespace nimbrel {

using Status = NetworkPathState::ConnectivityStatus;
using SelectionResult = NetworkInterfaceSelector::SelectionResult;

namespace {

// Runs `work` on `target`'s thread on a later turn of its event loop, if `target` still exists
// by then. Calls posted from one thread run in the order they were posted.
template <typename Work>
void postTo(const QPointer<NetworkPathManager>& target, QObject* relay, Work work)
{
    // The call is queued on `relay` because `target` may already be gone when this runs on another
    // thread. `target` is tested only inside the queued call, on the relay's thread, which is the
    // manager's own.
    QMetaObject::invokeMethod(
        relay,
        [target, work = std::move(work)]() mutable {
            if (target) {
                work(*target);
            }
        },
        Qt::QueuedConnection);
}

// One tick of a run: a sample, while that run is still the current one.
QCoro::Task<> sampleIfCurrent(QPointer<NetworkPathManager> manager, std::uint64_t sessionID)
{
    // A tick left over from an earlier run fails the session test even when a new run is already
    // monitoring.
    if (manager && manager->isMonitoring() && manager->currentSessionID() == sessionID) {
        (void)co_await manager->sampleCurrentSnapshot();
    }
}

} // namespace

// A null provider, interface provider or ticker is replaced by the system one. `initialState`
// serves as the current path until a differing update is accepted.
NetworkPathManager::NetworkPathManager(std::shared_ptr<PathMonitorProviding> provider,
                                       std::shared_ptr<NetworkInterfaceProviding> interfaceProvider,
                                       NetworkInterfaceSelector interfaceSelector,
                                       NetworkPathState initialState,
                                       std::shared_ptr<SampleTicking> ticker,
                                       std::chrono::nanoseconds samplingInterval)
    : m_currentPathState(std::move(initialState)),
      m_provider(provider ? std::move(provider) : std::make_shared<SystemPathMonitorProvider>()),
      m_interfaceProvider(interfaceProvider ? std::move(interfaceProvider)
                                            : std::make_shared<SystemNetworkInterfaceProvider>()),
      m_interfaceSelector(interfaceSelector),
      m_ticker(ticker ? std::move(ticker) : std::make_shared<SystemSampleTicker>()),
      m_samplingInterval(samplingInterval)
{
    m_monitorQueue.setObjectName(QStringLiteral("nimbrel.pathmonitor"));
}

NetworkPathManager::~NetworkPathManager()
{
    if (m_samplingTask) {
        m_samplingTask->cancel();
    }
    if (m_isMonitoring) {
        // The provider must not deliver to a queue that is about to go.
        m_provider->cancelMonitoring();
    }
    // stopMonitoring() leaves this thread running, so it is ended here whether or not a run is
    // active: a QThread must not be destroyed while it still runs. Both calls do nothing harmful
    // if it was never started.
    m_monitorQueue.quit();
    m_monitorQueue.wait();
}

bool NetworkPathManager::isSamplingTaskActive() const
{
    return m_samplingTask && !m_samplingTask->isCancelled();
}

QCoro::Task<> NetworkPathManager::startMonitoring()
{
    if (m_isMonitoring) {
        co_return;
    }
    m_isMonitoring = true;
    // Ticks and path updates carry this number, and both starting and stopping raise it. If a run
    // is session 1, stopping makes it 2 and the next start 3, so a late update marked 1 matches
    // neither.
    const std::uint64_t session = ++m_currentSessionID;

    if (!m_monitorQueue.isRunning()) {
        m_monitorQueue.start();
    }
    // Updates reach the manager through one relay on its own thread, so they are handled in
    // the order the provider delivered them: a disconnection never overtakes the reconnection
    // that followed it.
    const auto relay = makeContextObject();
    QPointer<NetworkPathManager> weak(this);
    m_provider->startMonitoring(
        &m_monitorQueue, [relay, weak, session](const NetworkPathState& state) {
            // The state is captured by value, since the provider's reference need not outlive its
            // call while the posted work runs later.
            postTo(weak, relay.get(), [state, session](NetworkPathManager& manager) {
                manager.handlePathUpdate(state, session);
            });
        });

    if (m_samplingTask) {
        m_samplingTask->cancel();
    }
    m_samplingTask = SamplingTask::start(
        m_ticker, m_samplingInterval, [weak, session] { return sampleIfCurrent(weak, session); });

    (void)co_await sampleCurrentSnapshot();
}

QCoro::Task<> NetworkPathManager::stopMonitoring()
{
    if (!m_isMonitoring) {
        co_return;
    }
    // The flag and the session change before anything is cancelled, so updates and ticks already
    // queued for this run are ignored when they arrive. The path state itself is kept.
    m_isMonitoring = false;
    ++m_currentSessionID;
    if (m_samplingTask) {
        m_samplingTask->cancel();
        m_samplingTask.reset();
    }
    m_provider->cancelMonitoring();
    m_currentSnapshot.reset();
    m_currentSelectionResult = SelectionResult::noActivePath();

    // The map is emptied first. A sink with nothing buffered runs its termination handler inside
    // finish(), but that only posts a removal, which later finds no such id and erases nothing.
    auto pathSinks = std::exchange(m_pathContinuations, {});
    for (auto& [id, sink] : pathSinks) {
        sink.finish();
    }
    auto snapshotSinks = std::exchange(m_snapshotContinuations, {});
    for (auto& [id, sink] : snapshotSinks) {
        sink.finish();
    }
}

QCoro::Task<std::optional<NetworkSnapshot>> NetworkPathManager::sampleNow()
{
    co_return co_await sampleCurrentSnapshot();
}

void NetworkPathManager::setMeasuredInterface(const std::string& name)
{
    if (name == m_measuredInterface) {
        return;
    }
    m_measuredInterface = name;
    // Without this, a stream opened before the next sample would begin with the counters of the
    // previous interface.
    m_currentSnapshot.reset();
    if (m_isMonitoring) {
        // The new choice shows at once rather than at the next tick.
        [](QPointer<NetworkPathManager> self) -> QCoro::Task<> {
            // The pointer is a parameter, not a capture: parameters live in the coroutine's frame,
            // while the lambda object is gone at the end of this statement, possibly with the
            // sample still waiting.
            if (self) {
                (void)co_await self->sampleCurrentSnapshot();
            }
        }(this);
    }
}

QCoro::Task<std::optional<NetworkSnapshot>> NetworkPathManager::sampleCurrentSnapshot()
{
    if (!m_isMonitoring) {
        co_return std::nullopt;
    }
    // The manager can be destroyed during the wait below, so no member may be touched afterwards
    // until this pointer has been tested.
    QPointer<NetworkPathManager> self(this);
    std::vector<NetworkInterfaceStatistics> statistics;
    std::optional<std::string> failure;
    try {
        statistics = co_await m_interfaceProvider->currentInterfaceStatistics();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!self) {
        co_return std::nullopt;
    }
    // A failed reading sends nothing to the snapshot streams and does not end them; readers simply
    // see a gap until a later sample succeeds.
    if (failure) {
        m_currentSnapshot.reset();
        m_currentSelectionResult = SelectionResult::enumerationFailed(*failure);
        qCWarning(AppLogger::network()).noquote()
            << QStringLiteral("Interface statistics retrieval failed: %1")
                   .arg(QString::fromStdString(*failure));
        co_return std::nullopt;
    }

    // The path state as it is now, after the wait.
    m_currentSelectionResult =
        m_interfaceSelector.selectInterface(m_currentPathState, statistics, m_measuredInterface);
    const auto chosen = m_currentSelectionResult.selectedStatistics();
    if (!chosen) {
        m_currentSnapshot.reset();
        // With no named interface, readers are sent nothing here. The absent snapshot is not
        // stored either, so a stream opened later does not start with it.
        if (!m_measuredInterface.empty()) {
            // Readers learn that the named interface is gone: nothing is measured now.
            const NetworkSnapshot absent(0, 0, std::nullopt);
            for (const auto& [id, sink] : m_snapshotContinuations) {
                sink.yield(absent);
            }
        }
        co_return std::nullopt;
    }
    // Both times come from the chosen record, so a slow wait does not shift them.
    NetworkSnapshot snapshot(chosen->receivedBytes(), chosen->transmittedBytes(),
                             chosen->timestamp(), chosen->monotonicTimeNanoseconds(),
                             chosen->toNetworkInterface());
    m_currentSnapshot = snapshot;
    // yield() only buffers the value and schedules the reader, so no reader code runs inside this
    // loop and the map cannot change under it.
    for (const auto& [id, sink] : m_snapshotContinuations) {
        sink.yield(snapshot);
    }
    co_return snapshot;
}

QCoro::Task<> NetworkPathManager::handlePathUpdate(NetworkPathState state, std::uint64_t sessionID)
{
    // The path state outlives a stop, so a new run's first report is also dropped when it equals
    // the old state; the sample taken by startMonitoring() covers that case.
    if (!m_isMonitoring || sessionID != m_currentSessionID || state == m_currentPathState) {
        co_return;
    }
    const Status previous = m_currentPathState.status();
    // Stored before the sample below, because the selection reads this member rather than the
    // argument.
    m_currentPathState = state;

    if (state.status() == Status::satisfied) {
        qCInfo(AppLogger::network()).noquote()
            << QStringLiteral("Network path transitioned to satisfied (%1).")
                   .arg(QString::fromStdString(state.activeInterfaceName().value_or("unknown")));
    } else {
        // The sample at the end still runs with the path down, since an interface the user named
        // is measured whatever the path says.
        m_currentSnapshot.reset();
        m_currentSelectionResult = SelectionResult::noActivePath();
        qCInfo(AppLogger::network()).noquote()
            << QStringLiteral(
                   "Network path transitioned to unsatisfied (previous: %1). Baseline cleared.")
                   .arg(QString::fromUtf8(rawValue(previous).data(),
                                          static_cast<qsizetype>(rawValue(previous).size())));
    }
    for (const auto& [id, sink] : m_pathContinuations) {
        sink.yield(state);
    }
    (void)co_await sampleCurrentSnapshot();
}

AsyncStream<NetworkPathState> NetworkPathManager::pathStateStream()
{
    auto [stream, sink] = AsyncStream<NetworkPathState>::make();
    const std::uint64_t id = ++m_nextSubscriberID;
    // Buffered before the sink is registered, so the current state precedes any later change.
    sink.yield(m_currentPathState);
    m_pathContinuations.emplace(id, sink);
    sink.setOnTermination(
        [relay = makeContextObject(), weak = QPointer<NetworkPathManager>(this), id] {
            // The reader may end the stream on another thread, so the map is changed only through
            // a posted call. The handler releases the relay after posting, and the relay's
            // deferred deletion queues behind the removal.
            postTo(weak, relay.get(),
                   [id](NetworkPathManager& manager) { manager.removePathContinuation(id); });
        });
    // `stream` is a structured binding, which is not moved implicitly on return, and the stream
    // cannot be copied.
    return std::move(stream);
}

AsyncStream<NetworkSnapshot> NetworkPathManager::snapshotStream()
{
    auto [stream, sink] = AsyncStream<NetworkSnapshot>::make();
    const std::uint64_t id = ++m_nextSubscriberID;
    if (m_currentSnapshot) {
        sink.yield(*m_currentSnapshot);
    }
    m_snapshotContinuations.emplace(id, sink);
    // The handler holds the id, not the sink: a sink would keep alive the very state that stores
    // the handler.
    sink.setOnTermination(
        [relay = makeContextObject(), weak = QPointer<NetworkPathManager>(this), id] {
            postTo(weak, relay.get(),
                   [id](NetworkPathManager& manager) { manager.removeSnapshotContinuation(id); });
        });
    return std::move(stream);
}

void NetworkPathManager::removePathContinuation(std::uint64_t id)
{
    // Ids are not reused, so a removal arriving after a stop cannot hit a newer subscriber.
    m_pathContinuations.erase(id);
}

void NetworkPathManager::removeSnapshotContinuation(std::uint64_t id)
{
    m_snapshotContinuations.erase(id);
}

} // namespace nimbrel
