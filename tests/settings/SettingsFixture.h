// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ApplicationCoordinator.h"
#include "loginitems/MockLoginItemProvider.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsView.h"
#include "support/AsyncTesting.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

// Texts in failure messages as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace nimbrel::testing {

// A coordinator that saves to a real preferences file, a scripted desktop, and the settings
// view over them at the window's default size.
class SettingsFixture : public ::testing::Test {
protected:
    // The member initializers have run by the time this body does, so store already exists and the
    // coordinator writes to the same file that stored() reads. No manager or view is made here; a
    // test calls makeManager() for those.
    SettingsFixture()
    {
        ApplicationCoordinator::Dependencies dependencies;
        dependencies.preferencesStore = store;
        dependencies.speedCalculator = std::make_shared<NetworkSpeedCalculator>(std::nullopt, 10.0);
        dependencies.directionEngine = std::make_shared<DominantDirectionEngine>();
        coordinator = std::make_shared<ApplicationCoordinator>(dependencies);
    }

    // Calling it again within a test stands for opening the settings anew: provider, login items,
    // manager and view are replaced, while store and coordinator carry on with what was chosen.
    void makeManager(LoginItemStatus status = LoginItemStatus::notRegistered)
    {
        // The old view was built on *manager, so it has to go before the assignment below destroys
        // that manager.
        view.reset();
        provider = std::make_shared<MockLoginItemProvider>(status);
        loginItems = std::make_shared<LoginItemManager>(provider, store);
        manager = std::make_unique<SettingsManager>(*coordinator, coordinator, loginItems);
        view = std::make_unique<SettingsView>(*manager);
        view->resize(500, 560);
    }

    // Runs what the event loop would have run by now, deferred deletions included.
    static void refresh()
    {
        settle();
        // Qt's processEvents() leaves deleteLater() objects alone outside a running event loop, so
        // their events are sent by hand. The second settle() runs whatever the deletions set off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }

    // Lets the lookups below work on the manager's real window and on the bare view alike. They
    // dereference the result, so one of the two must exist.
    QWidget* shown() const
    {
        if (manager && manager->window()) {
            return manager->window();
        }
        return view.get();
    }

    // The named widget, if it is one the user can see (the tabs keep their hidden parts).
    template <typename T>
    T* find(const QString& name) const
    {
        for (T* widget : shown()->findChildren<T*>(name)) {
            // isVisibleTo() asks whether the widget would show if shown() did, so nothing has to
            // be on screen. A hidden match gives nullptr, which tests use to check that a control
            // is gone.
            if (widget->isVisibleTo(shown())) {
                return widget;
            }
        }
        return nullptr;
    }

    QRadioButton* radio(const QString& text) const
    {
        for (auto* button : shown()->findChildren<QRadioButton*>()) {
            if (button->text() == text && button->isVisibleTo(shown())) {
                return button;
            }
        }
        return nullptr;
    }

    QStringList texts() const
    {
        QStringList all;
        for (auto* label : shown()->findChildren<QLabel*>()) {
            if (label->isVisibleTo(shown())) {
                all.push_back(label->text());
            }
        }
        return all;
    }

    // Goes through a new store and a new UserDefaults, so the answer comes from the file and not
    // from values held in memory by store.
    AppPreferences stored() const
    {
        return PreferencesStore(std::make_shared<UserDefaults>(file)).loadPreferencesNow();
    }

    // Does nothing while the variable is unset or empty.
    void keepScreenshot(const char* name)
    {
        if (const auto folder = qgetenv("NIMBREL_SETTINGS_SCREENSHOTS"); !folder.isEmpty()) {
            shown()->show();
            refresh();
            shown()->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                                 QString::fromLatin1(name) + QStringLiteral(".png"));
        }
    }

    // Declared first because configHome and file are built from its path; members are destroyed in
    // reverse, so it also goes last.
    TemporaryDirectory folder;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", folder.path().c_str()};
    std::filesystem::path file = folder.path() / "nimbrel/preferences.json";
    std::shared_ptr<PreferencesStore> store =
        std::make_shared<PreferencesStore>(std::make_shared<UserDefaults>(file));
    std::shared_ptr<ApplicationCoordinator> coordinator;
    std::shared_ptr<MockLoginItemProvider> provider;
    std::shared_ptr<LoginItemManager> loginItems;
    std::unique_ptr<SettingsManager> manager;
    std::unique_ptr<SettingsView> view;
};

} // namespace nimbrel::testing
