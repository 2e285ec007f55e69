// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemActionNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QVariantMap>

namespace nimbrel {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString desktopEntry = QStringLiteral("com.quorvane.Nimbrel");
const QString actionKey = QStringLiteral("chosen");
// Long enough for a server the bus starts on demand, bounded for one that never answers.
constexpr int timeoutMilliseconds = 5000;

} // namespace

SystemActionNotifier::SystemActionNotifier(QDBusConnection connection)
    : m_connection(std::move(connection))
{
    m_connection.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                         SLOT(invoked(uint, QString)));
    m_connection.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                         SLOT(closed(uint, uint)));
}

void SystemActionNotifier::notify(std::string title, std::string body, std::optional<Action> action,
                                  Delivered done)
{
    if (!m_connection.isConnected()) {
        QMetaObject::invokeMethod(
            this, [done] { done(false); }, Qt::QueuedConnection);
        return;
    }
    // The action as a button, and as what a click on the notification does ("default").
    QStringList actions;
    if (action) {
        const QString label = QString::fromStdString(action->label);
        actions = {actionKey, label, QStringLiteral("default"), label};
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // Notify(s app_name, u replaces_id, s app_icon, s summary, s body, as actions, a{sv} hints,
    // i expire_timeout); the desktop entry lets the server show the program as the desktop does.
    call << QStringLiteral("Nimbrel") << 0U << desktopEntry << QString::fromStdString(title)
         << QString::fromStdString(body) << actions
         << QVariantMap{{QStringLiteral("desktop-entry"), desktopEntry}} << -1;
    auto* pending =
        new QDBusPendingCallWatcher(m_connection.asyncCall(call, timeoutMilliseconds), this);
    std::function<void()> chosen = action ? std::move(action->chosen) : nullptr;
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, pending, chosen = std::move(chosen), done = std::move(done)] {
                pending->deleteLater();
                const QDBusPendingReply<uint> reply = *pending;
                if (!reply.isError() && chosen) {
                    m_actions[reply.value()] = chosen;
                }
                done(!reply.isError());
            });
}

void SystemActionNotifier::invoked(uint id, const QString& key)
{
    const auto found = m_actions.find(id);
    if (found != m_actions.end() && (key == actionKey || key == u"default")) {
        // A copy: what it does may end in another notification, which changes the table.
        const std::function<void()> chosen = found->second;
        chosen();
    }
}

void SystemActionNotifier::closed(uint id, uint)
{
    m_actions.erase(id);
}

} // namespace nimbrel
