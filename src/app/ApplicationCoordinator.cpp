// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationCoordinator.h"

#include "SystemDesktopNotifier.h"
#include "base/AppLogger.h"
#include "network/NetworkPathManager.h"
#include "usage/linux/LinuxUsageSources.h"

#include <functional>
#include <utility>

#include <QPointer>
#include <QTimer>

namespace nimbrel {

using Status = NetworkPathState::ConnectivityStatus;

// One of the two loops over the monitor's streams. Cancelling it ends its stream, which wakes
// the loop at once; the loop also ends when the coordinator is gone or no longer running.
class ObservationTask {
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel()
    {
        // Set before the stream is ended, because ending it wakes the loop at once and the loop
        // reads this flag to decide whether to go on.
        m_cancelled = true;
        // The function is moved out before it runs: the woken loop clears the member through
        // setEndStream, and must not destroy the function being called. A second cancel finds
        // nothing left to call.
        if (auto endStream = std::exchange(m_endStream, {})) {
            endStream();
        }
    }
    void setEndStream(std::function<void()> endStream) { m_endStream = std::move(endStream); }

private:
    bool m_cancelled = false;
    // Empty until a loop has registered its stream, and again once that loop has ended or been
    // cancelled.
    std::function<void()> m_endStream;
};

namespace {

// Runs as its own coroutine, which keeps the stream, its share of the task and the handler in its
// frame. Elements are handled one at a time and in order, since the next is awaited only after the
// handler has returned.
template <typename T, typename Handler>
QCoro::Task<> observe(AsyncStream<T> stream, std::shared_ptr<ObservationTask> task,
                      QPointer<ApplicationCoordinator> coordinator, Handler handle)
{
    // Refers to the stream inside this coroutine's frame, so the function must not outlive the
    // loop; the last line of the coroutine takes it back for that reason.
    task->setEndStream([&stream] { stream.cancel(); });
    for (;;) {
        std::optional<T> element = co_await stream.next();
        // The cancelled flag is needed beside the guarded pointer: while the coordinator's
        // destructor runs, the QPointer is still set, as QObject clears it later in its own
        // destructor.
        if (!element || task->isCancelled() || !coordinator || !coordinator->isRunning.get()) {
            break;
        }
        handle(*coordinator, *element);
    }
    task->setEndStream({});
}

} // namespace

ApplicationCoordinator::Dependencies ApplicationCoordinator::Dependencies::standard()
{
    // The values are matched to the struct's fields by position, so a field added or moved in
    // Dependencies has to be added or moved here as well.
    return Dependencies{
        std::make_shared<PreferencesStore>(),
        std::make_shared<NetworkPathManager>(),
        std::make_shared<NetworkSpeedCalculator>(
            std::nullopt, NetworkSpeedCalculator::defaultMaximumIntervalSeconds),
        std::make_shared<DominantDirectionEngine>(),
        AppPreferences::defaults(),
        std::make_shared<UsageRecorder>(
            UsageDatabase::standardPath(),
            UsageRecorder::Sources{
                LinuxUsageSources::bootIdentity(), &LinuxUsageSources::linkCapacityBytesPerSecond,
                [](const std::string& message) {
                    // The recorder hands its messages over as plain strings; this is where they
                    // enter Qt's logging, and noquote keeps QString's quotation marks out of the
                    // line.
                    qCWarning(AppLogger::usage()).noquote() << QString::fromStdString(message);
                }}),
        std::make_shared<SystemDesktopNotifier>(),
    };
}

ApplicationCoordinator::ApplicationCoordinator(Dependencies dependencies)
    : m_preferencesStore(std::move(dependencies.preferencesStore)),
      m_networkMonitor(std::move(dependencies.networkMonitor)),
      m_speedCalculator(std::move(dependencies.speedCalculator)),
      m_directionEngine(std::move(dependencies.directionEngine)),
      m_usageRecorder(std::move(dependencies.usageRecorder)),
      m_notifier(std::move(dependencies.notifier))
{
    // Written straight into the state rather than through the property, so the initial preferences
    // do not count as a change waiting to be published.
    m_panelState.preferences = dependencies.initialPreferences;
}

ApplicationCoordinator::~ApplicationCoordinator()
{
    cancelObservationTasks();
}

void ApplicationCoordinator::cancelObservationTasks()
{
    // The member is emptied before the task is cancelled, so code that runs while the loop wakes
    // already sees no task, and calling this again does nothing.
    if (auto task = std::exchange(m_pathObservationTask, {})) {
        task->cancel();
    }
    if (auto task = std::exchange(m_snapshotObservationTask, {})) {
        task->cancel();
    }
}

void ApplicationCoordinator::overrideMeasuredInterface(std::string name)
{
    m_measuredInterfaceOverride = std::move(name);
    // Publishing is what passes the new name on, through followRequestedInterface. Called before
    // start, this gives the monitor its interface before monitoring begins.
    publishPanelState();
}

std::string ApplicationCoordinator::requestedInterface() const
{
    // An override that is set but empty still wins over the preference, and then means the path's
    // own interface.
    return m_measuredInterfaceOverride.value_or(preferences.get().measuredInterface);
}

bool ApplicationCoordinator::measuresOn(const NetworkPathState& state) const
{
    // With "eth0" requested, an unsatisfied path is still measured; with nothing requested, the
    // same path shows no speeds.
    return state.status() == Status::satisfied || !requestedInterface().empty();
}

void ApplicationCoordinator::followRequestedInterface(const std::string& requested)
{
    // The last published state holds the choice the monitor was last given.
    if (requested == m_panelState.requestedInterface.value_or(std::string())) {
        return;
    }
    // What was measured belongs to the other interface.
    forgetMeasurement();
    // The choice is recorded in the panel state even without a monitor, so the next publish
    // compares equal and does not forget the measurement again.
    if (m_networkMonitor) {
        m_networkMonitor->setMeasuredInterface(requested);
    }
}

void ApplicationCoordinator::publishSaveOutcome(std::optional<std::string> error)
{
    // The error is a plain field that no property watches, so the difference has to be found here,
    // before the old value is overwritten. A save that succeeds after a failed one clears the
    // error and counts as a change.
    const bool changed = error != m_panelState.preferencesSaveError;
    m_panelState.preferencesSaveError = std::move(error);
    publishPanelState(changed);
}

void ApplicationCoordinator::publishPanelState(bool changed)
{
    const std::string requested = requestedInterface();
    // Has to come before the state is updated below: it compares the request with the previously
    // stored one, and the resets it may cause mark changes that this same publish then announces.
    // Going from nothing to "eth0" tells the monitor once; the next publish finds "eth0" stored
    // and returns early.
    followRequestedInterface(requested);
    std::optional<std::string> measured;
    if (const auto& snapshot = currentSnapshot.get();
        measuresOn(pathState.get()) && snapshot && snapshot->interface()) {
        measured = snapshot->interface()->name();
    }
    // The properties it holds are stored in it already; the interfaces follow from the others.
    changed = std::exchange(m_unpublished, false) || changed;
    // Assigns only on a difference, so calling publishPanelState after a step that altered nothing
    // shown emits no signal.
    const auto update = [&changed](auto& field, const auto& value) {
        if (!(field == value)) {
            field = value;
            changed = true;
        }
    };
    update(m_panelState.measuredInterface, measured);
    update(m_panelState.requestedInterface,
           requested.empty() ? std::nullopt : std::optional<std::string>(requested));
    if (changed) {
        Q_EMIT panelStateChanged(m_panelState);
    }
    // Announced after the state that contains the preferences. The flag is cleared before
    // emitting, so a slot that publishes again does not repeat the signal for the same change.
    if (std::exchange(m_preferencesUnpublished, false)) {
        Q_EMIT preferencesChanged(m_panelState.preferences);
    }
}

void ApplicationCoordinator::publishNoActivePath()
{
    // Only stores values; the caller announces them with publishPanelState. The speed history is
    // left alone, so a lost path does not erase what was already drawn from it.
    speedResult.set(SpeedCalculationResult::noActivePath());
    latestMeasurement.set(std::nullopt);
    dominantDirection.set(NetworkDirection::download);
}

void ApplicationCoordinator::publishCalculation(const SpeedCalculationResult& result)
{
    speedResult.set(result);
    // Only a result that carries a measurement reaches the direction engine and the history;
    // first, rejected and reset samples leave no entry there.
    if (const auto measurement = result.measurement()) {
        dominantDirection.set(m_directionEngine->evaluate(*measurement).direction);
        latestMeasurement.set(measurement);
        m_speedHistory.append(*measurement, bootTimeNowNanoseconds());
        return;
    }
    latestMeasurement.set(std::nullopt);
    // A reset baseline also starts the direction afresh; after a first or rejected sample the
    // direction stays as it was.
    if (result.kind() == SpeedCalculationResult::Case::baselineReset) {
        m_directionEngine->reset();
        dominantDirection.set(NetworkDirection::download);
    }
}

QCoro::Task<> ApplicationCoordinator::start()
{
    // Just these two states turn a start away, so a coordinator that has stopped or failed can be
    // started again.
    const auto state = lifecycleState.get();
    if (state == ApplicationLifecycleState::running ||
        state == ApplicationLifecycleState::starting) {
        co_return;
    }
    lifecycleState.set(ApplicationLifecycleState::starting);
    // Must be true before the loops are created further down, because each loop ends at the first
    // element it receives while this is false.
    isRunning.set(true);
    cancelObservationTasks();

    // The coordinator may be destroyed during any of the waits below, so this pointer is tested
    // after each one before a member is touched.
    QPointer<ApplicationCoordinator> self(this);
    AppPreferences loaded = co_await m_preferencesStore->loadPreferences();
    if (!self) {
        co_return;
    }
    preferences.set(loaded);
    // Gives the monitor the interface named in the loaded preferences before its current state is
    // read and before it starts.
    publishPanelState();

    // Without a monitor the coordinator still counts as running, with preferences loaded and
    // nothing measured.
    if (!m_networkMonitor) {
        lifecycleState.set(ApplicationLifecycleState::running);
        co_return;
    }
    pathState.set(m_networkMonitor->currentPathState());
    currentSnapshot.set(m_networkMonitor->currentSnapshot());

    if (measuresOn(pathState.get()) && currentSnapshot.get() &&
        currentSnapshot.get()->interface()) {
        // Before any sample the direction is the starting one (a stop sets it back).
        publishCalculation(m_speedCalculator->calculateSpeed(*currentSnapshot.get()));
    } else {
        publishNoActivePath();
    }
    publishPanelState();

    bool started = true;
    // The failure is only noted here: the coordinator may be gone by the time the exception
    // arrives, so its state changes after the pointer has been checked.
    try {
        co_await m_networkMonitor->startMonitoring();
    } catch (...) {
        started = false;
    }
    if (!self) {
        co_return;
    }
    // The loaded preferences stay published after a failure, but no stream is observed.
    if (!started) {
        lifecycleState.set(ApplicationLifecycleState::failed);
        isRunning.set(false);
        co_return;
    }

    m_pathObservationTask = std::make_shared<ObservationTask>();
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and continues
    // without it. What ends the loop is its ObservationTask, which is why that is kept in a
    // member.
    observe(m_networkMonitor->pathStateStream(), m_pathObservationTask, self,
            [](ApplicationCoordinator& coordinator, const NetworkPathState& state) {
                coordinator.handlePathState(state);
            });
    m_snapshotObservationTask = std::make_shared<ObservationTask>();
    observe(m_networkMonitor->snapshotStream(), m_snapshotObservationTask, self,
            [](ApplicationCoordinator& coordinator, const NetworkSnapshot& snapshot) {
                coordinator.handleSnapshot(snapshot);
            });
    lifecycleState.set(ApplicationLifecycleState::running);
}

void ApplicationCoordinator::handlePathState(const NetworkPathState& state)
{
    pathState.set(state);
    // The test uses the path's new state. Losing the path while an interface is named keeps the
    // calculator's baseline, so its speeds continue without a restart.
    if (!measuresOn(state)) {
        forgetMeasurement();
    }
    publishPanelState();
}

void ApplicationCoordinator::handleSnapshot(const NetworkSnapshot& snapshot)
{
    currentSnapshot.set(snapshot);
    // Without an interface: the named interface is not present, and nothing is measured.
    if (measuresOn(pathState.get()) && snapshot.interface()) {
        // Speed, usage and snapshot are all stored first and announced together by the one publish
        // at the end, so listeners never see half of a step.
        publishCalculation(m_speedCalculator->calculateSpeed(snapshot));
        recordUsage(snapshot);
    } else {
        forgetMeasurement();
    }
    publishPanelState();
}

void ApplicationCoordinator::flushUsage()
{
    if (m_usageRecorder) {
        m_usageRecorder->flush();
    }
}

void ApplicationCoordinator::recordUsage(const NetworkSnapshot& snapshot)
{
    if (!m_usageRecorder) {
        return;
    }
    // Read from the panel state, which is the storage behind the preferences and path properties,
    // so these are the current values.
    const AppPreferences& chosen = m_panelState.preferences;
    // The second argument is true when every connection counts or the path is expensive. With
    // counting limited to metered connections and an inexpensive path, the snapshot is still
    // handed over, but with false.
    m_usageRecorder->take(snapshot, !chosen.countOnlyMeteredConnections ||
                                        m_panelState.pathState.isExpensive());
    storeUsageSummary();
    warnOfAllowance();
}

void ApplicationCoordinator::storeUsageSummary()
{
    // Callers must have checked that there is a recorder, and must publish afterwards: a changed
    // summary is only marked here.
    const UsageSummary summary =
        m_usageRecorder->summary(m_panelState.preferences.usageMonthStartDay.value());
    if (m_panelState.usage != summary) {
        m_panelState.usage = summary;
        m_unpublished = true;
    }
}

void ApplicationCoordinator::warnOfAllowance()
{
    const AppPreferences& chosen = m_panelState.preferences;
    // Readings go on arriving while a notification is being delivered; the flag keeps them from
    // sending the same warning a second time.
    if (!m_notifier || !chosen.allowanceWarnings || m_allowanceWarningOnItsWay) {
        return;
    }
    // Allowances are in decimal gigabytes: a setting of 50 becomes 50,000,000,000 bytes.
    constexpr std::uint64_t bytesPerGigabyte = 1'000'000'000;
    const auto warning = m_usageRecorder->dueAllowanceWarning(
        static_cast<std::uint64_t>(chosen.monthlyAllowance.value()) * bytesPerGigabyte,
        chosen.usageMonthStartDay.value());
    if (!warning) {
        return;
    }
    // Set before notify is called, so that a notifier answering immediately clears the flag rather
    // than having it set after the answer.
    m_allowanceWarningOnItsWay = true;
    m_notifier->notify("Nimbrel", warning->message(),
                       [self = QPointer(this), warning = *warning](bool delivered) {
                           if (!self) {
                               return;
                           }
                           self->m_allowanceWarningOnItsWay = false;
                           if (delivered) {
                               self->m_usageRecorder->allowanceWarningShown(warning);
                           } else {
                               self->m_usageRecorder->allowanceWarningNotShown();
                           }
                       });
}

std::optional<UsageReport> ApplicationCoordinator::usageReport()
{
    if (!m_usageRecorder) {
        return std::nullopt;
    }
    return m_usageRecorder->report(m_panelState.preferences.usageMonthStartDay.value());
}

std::optional<std::string> ApplicationCoordinator::forgetUsageHistory()
{
    if (!m_usageRecorder) {
        return "no usage is recorded";
    }
    // Returns the reason when forgetting fails, leaving the shown totals as they were; an empty
    // result means success.
    if (auto error = m_usageRecorder->forgetHistory()) {
        return error;
    }
    storeUsageSummary();
    publishPanelState();
    return std::nullopt;
}

void ApplicationCoordinator::forgetMeasurement()
{
    // The calculator loses its baseline along with the engine's state, so the next sample is not
    // compared with one from before the gap or from another interface.
    m_speedCalculator->reset();
    m_directionEngine->reset();
    publishNoActivePath();
}

QCoro::Task<> ApplicationCoordinator::stop()
{
    // Taken before the state becomes stopping, since the last reading below depends on whether the
    // coordinator was running until now.
    const auto state = lifecycleState.get();
    if (state == ApplicationLifecycleState::stopped ||
        state == ApplicationLifecycleState::notStarted) {
        co_return;
    }
    lifecycleState.set(ApplicationLifecycleState::stopping);
    // Ends both loops before the waits below, so no stream element is handled while the monitor
    // takes its last reading and stops.
    cancelObservationTasks();
    if (m_networkMonitor) {
        QPointer<ApplicationCoordinator> self(this);
        // What the interface carried since the last once-a-second reading counts too.
        if (state == ApplicationLifecycleState::running) {
            const auto last = co_await m_networkMonitor->sampleNow();
            if (!self) {
                co_return;
            }
            // Only the usage is taken from this reading; no speed is worked out from it, as the
            // measurement is cleared a few lines later.
            if (last && last->interface() && measuresOn(pathState.get())) {
                recordUsage(*last);
            }
        }
        co_await m_networkMonitor->stopMonitoring();
        if (!self) {
            co_return;
        }
    }
    m_speedCalculator->reset();
    m_directionEngine->reset();
    speedResult.set(SpeedCalculationResult::noActivePath());
    latestMeasurement.set(std::nullopt);
    currentSnapshot.set(std::nullopt);
    dominantDirection.set(NetworkDirection::download);
    isRunning.set(false);
    lifecycleState.set(ApplicationLifecycleState::stopped);
    // What was counted since the last write is kept before the program ends.
    flushUsage();
    // With the snapshot cleared, this also removes the measured interface's name; the path state
    // keeps its last value.
    publishPanelState();
}

void ApplicationCoordinator::applyPreferences(const AppPreferences& newPreferences)
{
    // An empty result means the store cannot save at once and the save is still to be done.
    // Otherwise the save has been tried, and the new preferences apply even if it reports an
    // error, which is then published beside them.
    if (auto saved = m_preferencesStore->savePreferencesAtOnce(newPreferences)) {
        preferences.set(newPreferences);
        publishSaveOutcome(std::move(saved->error));
        return;
    }
    // Saved on a later turn; the change is shown at once all the same, and the save's outcome
    // when it is known.
    QPointer<ApplicationCoordinator> self(this);
    QTimer::singleShot(0, this, [self, newPreferences]() -> void {
        if (!self) {
            return;
        }
        // Everything the coroutine needs is passed as a parameter, not captured: parameters are
        // copied into its frame, while captures would vanish with this temporary lambda at the
        // first wait. Its share of the store lets the save finish even if the coordinator is gone.
        [](QPointer<ApplicationCoordinator> owner, std::shared_ptr<PreferencesStoring> store,
           AppPreferences value) -> QCoro::Task<> {
            std::optional<std::string> error;
            try {
                co_await store->savePreferences(value);
            } catch (const std::exception& failure) {
                error = failure.what();
            } catch (...) {
                error = "unknown error";
            }
            if (owner) {
                owner->publishSaveOutcome(std::move(error));
            }
        }(self, self->m_preferencesStore, newPreferences);
    });
    // Runs before the timer's function, which waits for the event loop.
    preferences.set(newPreferences);
    publishPanelState();
}

QCoro::Task<> ApplicationCoordinator::updatePreferences(AppPreferences newPreferences)
{
    QPointer<ApplicationCoordinator> self(this);
    // A throwing save leaves the coroutine here, so the preferences stay unchanged and nothing is
    // published.
    co_await m_preferencesStore->savePreferences(newPreferences);
    if (self) {
        preferences.set(newPreferences);
        publishPanelState();
    }
}

void ApplicationCoordinator::editPreferences(const Edit& edit)
{
    // The edit works on a copy, so the stored preferences never change without their property
    // announcing it.
    AppPreferences edited = preferences.get();
    edit(edited);
    if (edited != preferences.get()) {
        applyPreferences(edited);
    }
}

void ApplicationCoordinator::takeStoredPreferences(const AppPreferences& stored)
{
    // Reading back the same values the coordinator already holds, such as its own last save,
    // announces nothing.
    if (stored != preferences.get()) {
        preferences.set(stored);
        publishPanelState();
    }
}

} // namespace nimbrel
