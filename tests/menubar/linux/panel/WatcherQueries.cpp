// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WatcherQueries.h"

#include "support/AsyncTesting.h"

#include <chrono>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>

namespace nimbrel::testing::watcher {

namespace {

using namespace std::chrono_literals;

// Asynchronously, so that the test's own event loop keeps running while the peer answers.
QDBusMessage callAndWait(const QDBusMessage& message)
{
    // The call's own limit of 5 s is shorter than the loop's 6 s, so a silent peer normally ends
    // in an error reply and not in an unfinished call.
    auto pending = QDBusConnection::sessionBus().asyncCall(message, 5000);
    runEventLoopUntil([&] { return pending.isFinished(); }, 6s);
    return pending.reply();
}

} // namespace

bool watcherRuns()
{
    // Asks the bus itself whether the name is owned; the watcher is not called.
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherService);
}

QVariant property(const QString& service, const QString& path, const QString& interface,
                  const QString& name)
{
    auto get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = callAndWait(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // Get wraps the value in a D-Bus variant, which is taken off here.
    return reply.arguments().front().value<QDBusVariant>().variant();
}

QStringList registeredItems()
{
    // A failed call gives an invalid QVariant and thus an empty list, the same as a watcher
    // without items.
    return property(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
                    QStringLiteral("RegisteredStatusNotifierItems"))
        .toStringList();
}

std::optional<QString> itemOf(qint64 pid)
{
    auto* bus = QDBusConnection::sessionBus().interface();
    for (const QString& entry : registeredItems()) {
        static const QRegularExpression busNameEnd(QStringLiteral("[@/]"));
        // Cuts the entry at the first "@" or "/", so ":1.42/Item" and ":1.42@/Item" both give
        // ":1.42", and asks the bus which process owns that name. An owner that has left gives an
        // invalid reply, and its entry is skipped.
        const auto owner = bus->servicePid(entry.left(entry.indexOf(busNameEnd)));
        if (owner.isValid() && owner.value() == pid) {
            return entry;
        }
    }
    return std::nullopt;
}

} // namespace nimbrel::testing::watcher
