// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"

#include "base/AppLogger.h"
#include "menubar/linux/LinuxStatusItem.h"
#include "network/linux/SystemNetworkInterfaceProvider.h"

#include <QApplication>

namespace nimbrel {

AppDelegate::AppDelegate(std::shared_ptr<ApplicationCoordinator> coordinator,
                         MenuBarManager::StatusItemFactory statusItems)
    : m_coordinator(std::move(coordinator)),
      m_statusItems(statusItems ? std::move(statusItems)
                                : [] { return LinuxStatusItem::onItsOwnConnection(); })
{}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    m_loginItemManager = std::make_shared<LoginItemManager>();
    // The window shows what the coordinator publishes and changes it through the coordinator,
    // which alone saves the preferences.
    m_settingsManager =
        std::make_unique<SettingsManager>(*m_coordinator, m_coordinator, m_loginItemManager);
    m_settingsManager->setInterfaceListing([] {
        try {
            return SystemNetworkInterfaceProvider::presentInterfaces();
        } catch (const std::exception& error) {
            // The choice still offers the automatic entry and the stored name.
            qCWarning(AppLogger::settings()) << "Cannot list the interfaces:" << error.what();
            return std::vector<NetworkInterface>{};
        }
    });
    m_settingsManager->setUsageHistory(m_coordinator);
    m_activityWindowManager =
        std::make_unique<ActivityWindowManager>(*m_coordinator, m_coordinator);
    m_menuBarManager = std::make_unique<MenuBarManager>(m_coordinator, m_statusItems);
    QPointer<AppDelegate> self(this);
    m_menuBarManager->onOpenSettings = [self] {
        if (self) {
            self->showSettingsWindow();
        }
    };
    m_menuBarManager->onOpenActivity = [self] {
        if (self) {
            self->showActivityWindow();
        }
    };
    m_menuBarManager->onQuit = [self] {
        if (self) {
            self->requestQuit();
        }
    };
    m_menuBarManager->start();
    m_preferencesWatcher = std::make_unique<PreferencesFileWatcher>(
        std::make_shared<PreferencesStore>(), [self](const AppPreferences& preferences) {
            if (self) {
                self->m_coordinator->takeStoredPreferences(preferences);
            }
        });
    m_sleepNotifier = std::make_unique<SleepNotifier>();
    QObject::connect(m_sleepNotifier.get(), &SleepNotifier::aboutToSleep, this, [self] {
        if (self) {
            self->m_coordinator->flushUsage();
        }
    });
    m_coordinator->start();
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, this, [self] {
        // The desktop session is ending.
        if (self) {
            self->requestQuit();
        }
    });
}

void AppDelegate::showSettingsWindow()
{
    if (m_settingsManager) {
        m_settingsManager->showSettingsWindow();
    }
}

void AppDelegate::showActivityWindow()
{
    if (m_activityWindowManager) {
        m_activityWindowManager->showActivityWindow();
    }
}

void AppDelegate::requestQuit()
{
    if (m_quitting) {
        return;
    }
    m_quitting = true;
    quitSequence();
}

QCoro::Task<> AppDelegate::quitSequence()
{
    QPointer<AppDelegate> self(this);
    if (m_settingsManager) {
        m_settingsManager->closeSettingsWindow();
    }
    if (m_activityWindowManager) {
        m_activityWindowManager->closeActivityWindow();
    }
    if (m_menuBarManager) {
        m_menuBarManager->stop();
    }
    if (m_coordinator->isRunning.get()) {
        co_await m_coordinator->stop();
    }
    // The observations that the stop cancelled wake up on a later turn of the event loop to end;
    // exit after them, so that nothing is left half-done when the process goes.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace nimbrel
