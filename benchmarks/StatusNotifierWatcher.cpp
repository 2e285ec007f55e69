// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// A status-notifier watcher with a host, as a panel would run it, for the cost benchmark: it takes
// the panel application's registration and reports a host. Of what the item shows it reads back
// only its icon, after each NewIcon, as an icon-only panel does, so that the application paints
// its speed into the icon as often as such a panel makes it; a label it leaves unread.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>

class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    QStringList items() const { return m_items; }
    static bool hostRegistered() { return true; }
    static int protocolVersion() { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service)
    {
        const QString sender = message().service();
        const QString path =
            service.startsWith(QLatin1Char('/')) ? service : QStringLiteral("/StatusNotifierItem");
        m_items.append(service.startsWith(QLatin1Char('/')) ? sender + service : service);
        // QtDBus takes a D-Bus signal only by the name of a slot.
        connection().connect(sender, path, QStringLiteral("org.kde.StatusNotifierItem"),
                             QStringLiteral("NewIcon"), this, SLOT(readIcon()));
        m_item = sender;
        m_path = path;
    }
    void RegisterStatusNotifierHost(const QString&) {}

private Q_SLOTS:
    void readIcon()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            m_item, m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
        // The answer is not looked at: only asking for it costs the application its painting.
        QDBusConnection::sessionBus().call(get, QDBus::NoBlock);
    }

private:
    QStringList m_items;
    QString m_item;
    QString m_path;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Watcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        qCritical("status_notifier_watcher: cannot take the watcher's name");
        return 1;
    }
    return application.exec();
}

#include "StatusNotifierWatcher.moc"
