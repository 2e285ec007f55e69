// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

namespace nimbrel::testing {

// Plays NetworkManager on a private bus: answers Properties.Get for Metered with `metered`, or
// with a text when `wellFormed` is false, and counts the questions. Link Qt6::DBus to use it.
class FakeNetworkManager : public QDBusVirtualObject {
public:
    unsigned metered = 0;
    bool wellFormed = true;
    // Answered on Qt D-Bus's own thread.
    std::atomic<int> questions = 0;

    ~FakeNetworkManager() override
    {
        if (m_connection) {
            m_connection->unregisterService(service());
            m_connection->unregisterObject(path());
            QDBusConnection::disconnectFromBus(connectionName);
        }
    }

    // Owns NetworkManager's name on the bus at `address`.
    bool serveOn(const std::string& address)
    {
        m_connection =
            QDBusConnection::connectToBus(QString::fromStdString(address), connectionName);
        return m_connection->registerVirtualObject(path(), this) &&
               m_connection->registerService(service());
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QStringLiteral("Get") || message.arguments().size() != 2 ||
            message.arguments().at(1).toString() != QStringLiteral("Metered")) {
            return false;
        }
        ++questions;
        const QVariant value = wellFormed ? QVariant(metered) : QVariant(QStringLiteral("yes"));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }

private:
    static QString service() { return QStringLiteral("org.freedesktop.NetworkManager"); }
    static QString path() { return QStringLiteral("/org/freedesktop/NetworkManager"); }
    static inline const QString connectionName = QStringLiteral("fake-network-manager");

    std::optional<QDBusConnection> m_connection;
};

} // namespace nimbrel::testing
