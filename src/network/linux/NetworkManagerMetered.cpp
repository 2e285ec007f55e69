// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkManagerMetered.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace nimbrel {

namespace {
const QString service = QStringLiteral("org.freedesktop.NetworkManager");
// NMMetered: 1 yes, 3 guessed yes; 0 unknown, 2 no, 4 guessed no.
constexpr unsigned meteredYes = 1;
constexpr unsigned meteredGuessYes = 3;
// A path change must not wait long on a bus that does not answer.
constexpr int timeoutMilliseconds = 250;
} // namespace

std::optional<bool> networkManagerReportsMetered()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service)) {
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/NetworkManager"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << service << QStringLiteral("Metered");
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const unsigned metered =
        reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    return metered == meteredYes || metered == meteredGuessYes;
}

} // namespace nimbrel
