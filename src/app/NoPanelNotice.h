// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ActionNotifying.h"
#include "settings/SettingsManager.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <QObject>
#include <QTimer>

namespace nimbrel {

// Tells the user when, a while after the start, no panel shows the speed (stock GNOME Shell,
// which draws no status icons; a panel with neither tray nor applet): one desktop notification
// per login, a banner at the top of the settings window for as long as it lasts, and the window
// itself, opened at the first start on such a desktop, or in the notification's place where no
// notification server runs. Where the desktop has a widget of Nimbrel's own, the notification
// and the banner offer to turn it on. Once a panel shows the speed, the banner goes.
class NoPanelNotice : public QObject {
    Q_OBJECT

public:
    // What would show the speed on this desktop.
    struct Remedy {
        std::string steps;
        // The button that takes the steps for the user, and what it does: what happened, to
        // show in the steps' place. No label where the user has to take them.
        std::string actionLabel;
        std::function<std::string()> act;
    };
    static constexpr std::chrono::milliseconds defaultWait{10000};

    // `isOnAPanel` tells whether a panel shows the speed now. The marks of what was said live in
    // the user's runtime folder (emptied at logout) and data folder.
    NoPanelNotice(std::function<bool()> isOnAPanel, SettingsManager& settings,
                  ActionNotifying& notifier, Remedy remedy,
                  std::chrono::milliseconds wait = defaultWait);

    // For this session's desktop: Nimbrel's own widget where there is one, otherwise the steps.
    static Remedy remedyForThisSession();

    // Looks after the wait, then again every wait while nothing shows the speed.
    void start();

private:
    void look();
    void takeRemedy();
    // Marks `file` and returns true the first time; false when it was marked already.
    static bool markFirst(const std::filesystem::path& file);

    std::function<bool()> m_isOnAPanel;
    SettingsManager& m_settings;
    ActionNotifying& m_notifier;
    Remedy m_remedy;
    QTimer m_timer;
    bool m_standing = false;
};

} // namespace nimbrel
