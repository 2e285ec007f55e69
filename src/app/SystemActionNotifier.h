// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ActionNotifying.h"

#include <functional>
#include <map>

#include <QDBusConnection>
#include <QObject>

namespace nimbrel {

// Notifications through org.freedesktop.Notifications on the panel application's session-bus
// connection, which stays to hear the server tell that the user chose an action. Only the
// server's own signals count: Qt D-Bus takes them from the owner of its name alone.
class SystemActionNotifier : public QObject, public ActionNotifying {
    Q_OBJECT

public:
    explicit SystemActionNotifier(QDBusConnection connection = QDBusConnection::sessionBus());

    void notify(std::string title, std::string body, std::optional<Action> action,
                Delivered done) override;

private Q_SLOTS:
    void invoked(uint id, const QString& key);
    void closed(uint id, uint reason);

private:
    QDBusConnection m_connection;
    // What each notification shown does when its action is chosen, by the server's number for
    // it, until the server closes it.
    std::map<uint, std::function<void()>> m_actions;
};

} // namespace nimbrel
