// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ApplicationLifecycleState.h"
#include "DesktopNotifying.h"
#include "base/ObservableProperty.h"
#include "measurement/DominantDirectionEngine.h"
#include "measurement/NetworkSpeedCalculator.h"
#include "network/NetworkMonitoring.h"
#include "panelstate/PanelStatePublishing.h"
#include "preferences/PreferencesEditing.h"
#include "preferences/PreferencesStore.h"
#include "usage/UsageHistoryKeeping.h"
#include "usage/UsageRecorder.h"

#include <memory>

#include <QCoroTask>

namespace nimbrel {

class ObservationTask;

// Owns the measurement pipeline and the user's preferences: starts the network monitor, turns
// every snapshot taken on a satisfied path into speeds and a dominant direction, and publishes
// what the interface shows as one PanelState, after each step has stored all its properties.
// The settings window and the preferences file's watcher hand their changes to it rather than
// keeping preferences of their own. Lives on the main thread; every property changes there.
class ApplicationCoordinator : public PanelStatePublishing,
                               public PreferencesEditing,
                               public UsageHistoryKeeping {
    Q_OBJECT

public:
    struct Dependencies {
        std::shared_ptr<PreferencesStoring> preferencesStore;
        // Absent: nothing is measured.
        std::shared_ptr<NetworkMonitoring> networkMonitor;
        std::shared_ptr<NetworkSpeedCalculator> speedCalculator;
        std::shared_ptr<DominantDirectionEngine> directionEngine;
        AppPreferences initialPreferences = AppPreferences::defaults();
        // Absent: no usage is recorded or shown.
        std::shared_ptr<UsageRecorder> usageRecorder = nullptr;
        // Absent: no allowance warnings are given.
        std::shared_ptr<DesktopNotifying> notifier = nullptr;

        // The production set: the standard preferences, the system network monitor, a calculator
        // with a 10-second maximum interval, the default direction engine and the usage recorded
        // in the standard database, with warnings as desktop notifications.
        static Dependencies standard();
    };

    explicit ApplicationCoordinator(Dependencies dependencies = Dependencies::standard());
    ~ApplicationCoordinator() override;

private:
    // The published state: the one storage of the properties below that it holds.
    PanelState m_panelState;
    // Whether a property stored a change that is not published yet, and whether the preferences
    // are among them.
    bool m_unpublished = false;
    bool m_preferencesUnpublished = false;
    template <typename T>
    typename ObservableProperty<T>::Observer marksUnpublished()
    {
        return [this](const T&) {
            m_unpublished = true;
        };
    }

public:
    // Those that the published state holds announce over it, and note a change to publish.
    ObservableProperty<AppPreferences> preferences{std::ref(m_panelState.preferences),
                                                   [this](const AppPreferences&) {
                                                       m_unpublished = true;
                                                       m_preferencesUnpublished = true;
                                                   }};
    ObservableProperty<ApplicationLifecycleState> lifecycleState{
        ApplicationLifecycleState::notStarted};
    ObservableProperty<NetworkPathState> pathState{std::ref(m_panelState.pathState),
                                                   marksUnpublished<NetworkPathState>()};
    ObservableProperty<std::optional<NetworkSnapshot>> currentSnapshot{std::nullopt};
    ObservableProperty<SpeedCalculationResult> speedResult{SpeedCalculationResult::noActivePath()};
    ObservableProperty<std::optional<SpeedMeasurement>> latestMeasurement{
        std::ref(m_panelState.latestMeasurement),
        marksUnpublished<std::optional<SpeedMeasurement>>()};
    ObservableProperty<NetworkDirection> dominantDirection{std::ref(m_panelState.dominantDirection),
                                                           marksUnpublished<NetworkDirection>()};
    ObservableProperty<bool> isRunning{false};

    QCoro::Task<> start();
    QCoro::Task<> stop();
    // Saves the change and publishes it.
    void applyPreferences(const AppPreferences& preferences);
    // Publishes only once the store has saved; a failed save reaches the caller.
    QCoro::Task<> updatePreferences(AppPreferences preferences);
    // The edit applies to the current preferences; only a real change is saved and published.
    void editPreferences(const Edit& edit) override;
    // Preferences that are already stored (saved by another process, or edited by hand): shown,
    // not saved again.
    void takeStoredPreferences(const AppPreferences& preferences);

    const PanelState& panelState() const override { return m_panelState; }
    const SpeedHistory& speedHistory() const override { return m_speedHistory; }

    // Writes the usage counted since the last write now (before the machine sleeps).
    void flushUsage();
    std::optional<UsageReport> usageReport() override;
    std::optional<std::string> forgetUsageHistory() override;

    // Measures the interface of this name for as long as the coordinator lives, whatever the
    // stored preference says (the status line's --interface).
    void overrideMeasuredInterface(std::string name);
    // The interface the user asked for, or empty for the path's own.
    std::string requestedInterface() const;

    const std::shared_ptr<NetworkMonitoring>& networkMonitor() const { return m_networkMonitor; }

private:
    // Stores the state the properties now describe and, when it differs (or `changed` says the
    // caller already changed it), announces it.
    void publishPanelState(bool changed = false);
    // Stores the outcome of a save of the preferences (why it failed, or nothing) and publishes.
    void publishSaveOutcome(std::optional<std::string> error);
    void cancelObservationTasks();
    void publishNoActivePath();
    // No path: the calculator and the engine start afresh, and no speeds are shown.
    void forgetMeasurement();
    void publishCalculation(const SpeedCalculationResult& result);
    void handlePathState(const NetworkPathState& state);
    void handleSnapshot(const NetworkSnapshot& snapshot);
    // Hands a reading of the measured interface to the usage recorder and stores the totals.
    void recordUsage(const NetworkSnapshot& snapshot);
    // Stores the usage totals the recorder now has.
    void storeUsageSummary();
    // Shows the allowance warning that is due, if any; one at a time.
    void warnOfAllowance();
    // Speeds are shown on a satisfied path, or whatever the path when an interface is named.
    bool measuresOn(const NetworkPathState& state) const;
    // Hands a changed interface choice to the monitor.
    void followRequestedInterface(const std::string& requested);

    std::shared_ptr<PreferencesStoring> m_preferencesStore;
    std::shared_ptr<NetworkMonitoring> m_networkMonitor;
    std::shared_ptr<NetworkSpeedCalculator> m_speedCalculator;
    std::shared_ptr<DominantDirectionEngine> m_directionEngine;
    std::shared_ptr<UsageRecorder> m_usageRecorder;
    // Filled from the measurements made anyway; its one writer is publishCalculation.
    SpeedHistory m_speedHistory;
    std::shared_ptr<DesktopNotifying> m_notifier;
    bool m_allowanceWarningOnItsWay = false;
    std::shared_ptr<ObservationTask> m_pathObservationTask;
    std::shared_ptr<ObservationTask> m_snapshotObservationTask;
    std::optional<std::string> m_measuredInterfaceOverride;
};

} // namespace nimbrel
