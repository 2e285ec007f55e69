// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopControls.h"

#include "support/AsyncTesting.h"

#include <chrono>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace nimbrel::testing::desktop {

using namespace std::chrono_literals;

// Asks GNOME Shell, plasmashell and kded6 over the session bus to do something or report a state.
// Each function builds one message, sends it with a blocking call and looks at the type of the
// answer. They share no state, and failures come back as false or nullopt, so an error reply and a
// timeout look alike to the caller.
bool setGnomeExtension(const QString& uuid, bool enabled)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"),
        enabled ? QStringLiteral("EnableExtension") : QStringLiteral("DisableExtension"));
    call << uuid;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    // A reply without arguments counts as false too, since value(0) then gives an invalid variant.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

std::optional<bool> gnomeOverviewShown()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive");
    call.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    // The check for arguments has to come first, because constFirst() may not be called on an
    // empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // Properties.Get wraps its result in a D-Bus variant, which has to be unpacked before
    // toBool().
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

std::optional<QString> plasmaScript(const QString& script)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script;
    call.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return std::nullopt;
    }
    // A script that prints nothing gives an empty string, which differs from nullopt.
    return reply.arguments().value(0).toString();
}

bool loadKdedModule(const QString& module)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
                            QStringLiteral("org.kde.kded6"), QStringLiteral("/kded"),
                            QStringLiteral("org.kde.kded6"), QStringLiteral("loadModule"))
                        << module;
    call.setAutoStartService(false);
    // Declared outside the lambda so that the last answer is still there after the wait. Any reply
    // message ends the retries, even one that carries false; only errors are tried again.
    QDBusMessage reply;
    runEventLoopUntil(
        [&] {
            reply = QDBusConnection::sessionBus().call(call);
            return reply.type() == QDBusMessage::ReplyMessage;
        },
        20s);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

} // namespace nimbrel::testing::desktop
