// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppPreferences.h"
#include "PreferencesStore.h"

#include <chrono>
#include <functional>
#include <memory>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace nimbrel {

// Follows the preferences file while the program runs, so that a change saved by another Nimbrel
// process — the panel's settings window, seen from a status line — reaches this one. The folder
// is watched rather than the file, because every save replaces the file with a new one.
class PreferencesFileWatcher : public QObject {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const AppPreferences&)>;

    // A save touches the folder several times (temporary file, rename): the file is read once
    // they have come to rest for this long.
    static constexpr std::chrono::milliseconds defaultSettleTime{100};

    PreferencesFileWatcher(std::shared_ptr<PreferencesStore> store, ChangeHandler onChange,
                           QObject* parent = nullptr,
                           std::chrono::milliseconds settleTime = defaultSettleTime);

Q_SIGNALS:
    // The file was read again after a change in its folder, whether its values changed or not.
    void reread();

private:
    void watch();
    void readAgain();

    std::shared_ptr<PreferencesStore> m_store;
    ChangeHandler m_onChange;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

} // namespace nimbrel
