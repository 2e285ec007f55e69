// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <QVariant>

// What the status-notifier watcher on the session bus knows, asked the way a host asks it.
namespace nimbrel::testing::watcher {

inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
inline const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

bool watcherRuns();
// A D-Bus property, or an invalid QVariant when the call fails.
QVariant property(const QString& service, const QString& path, const QString& interface,
                  const QString& name);
// The watcher's entries look like "<bus name>/<object path>", or "<bus name>@/<object path>" in
// GNOME's extension.
QStringList registeredItems();
// The watcher's entry of the process `pid`.
std::optional<QString> itemOf(qint64 pid);

} // namespace nimbrel::testing::watcher
