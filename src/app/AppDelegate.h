// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ApplicationCoordinator.h"
#include "SleepNotifier.h"
#include "loginitems/LoginItemManager.h"
#include "menubar/MenuBarManager.h"
#include "preferences/PreferencesFileWatcher.h"
#include "settings/ActivityWindowManager.h"
#include "settings/SettingsManager.h"

#include <memory>

#include <QCoroTask>
#include <QObject>

namespace nimbrel {

// Builds and wires the panel application, and takes every way of quitting — the menu, SIGINT,
// SIGTERM, the end of the desktop session — through one sequence: close the window, remove the
// status item, stop the measurement, then exit.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Without a status-item factory, the desktop's own status item.
    explicit AppDelegate(std::shared_ptr<ApplicationCoordinator> coordinator,
                         MenuBarManager::StatusItemFactory statusItems = nullptr);
    ~AppDelegate() override;

    // Once the application runs: the status item appears at once, then measuring starts.
    void applicationDidFinishLaunching();
    void showSettingsWindow();
    void showActivityWindow();
    SettingsManager* settingsManager() const { return m_settingsManager.get(); }
    ActivityWindowManager* activityWindowManager() const { return m_activityWindowManager.get(); }
    MenuBarManager* menuBarManager() const { return m_menuBarManager.get(); }
    // Quits after the measurement has stopped; later calls are ignored.
    void requestQuit();

private:
    QCoro::Task<> quitSequence();

    std::shared_ptr<ApplicationCoordinator> m_coordinator;
    MenuBarManager::StatusItemFactory m_statusItems;
    // Made at launch; the settings window shows and changes launching at login through it.
    std::shared_ptr<LoginItemManager> m_loginItemManager;
    std::unique_ptr<MenuBarManager> m_menuBarManager;
    // Preferences saved by another Nimbrel process (or edited by hand) apply at once.
    std::unique_ptr<PreferencesFileWatcher> m_preferencesWatcher;
    std::unique_ptr<SettingsManager> m_settingsManager;
    std::unique_ptr<ActivityWindowManager> m_activityWindowManager;
    // The usage is written before the machine sleeps, in case it never wakes.
    std::unique_ptr<SleepNotifier> m_sleepNotifier;
    bool m_quitting = false;
};

} // namespace nimbrel
