// The status item on a real session bus (a private dbus-daemon), talked to as panel hosts do.
#include "menubar/linux/StatusNotifierItem.h"

#include "support/AsyncTesting.h"
#include "support/SessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::SessionBus;
using nimbrel::testing::settle;

namespace {

// Stands in for the panel's watcher: records every registration.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    QStringList registered;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) { registered.append(service); }
};

QDBusMessage callAndWait(QDBusConnection& connection, const QDBusMessage& message)
{
    QDBusPendingCall pending = connection.asyncCall(message);
    runEventLoopUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

class StatusNotifierItemTest : public ::testing::Test {
protected:
    SessionBus bus;
    std::optional<QDBusConnection> itemBus;
    std::optional<QDBusConnection> watcherBus;
    std::optional<QDBusConnection> host;
    FakeWatcher watcher;

    void SetUp() override
    {
        if (!bus.address()) {
            GTEST_SKIP() << "no session bus: " << bus.unavailableReason();
        }
        const QString address = QString::fromStdString(*bus.address());
        itemBus = QDBusConnection::connectToBus(address, QStringLiteral("item"));
        watcherBus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
        host = QDBusConnection::connectToBus(address, QStringLiteral("host"));
        ASSERT_TRUE(itemBus->isConnected() && watcherBus->isConnected() && host->isConnected());
        ASSERT_TRUE(watcherBus->registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                               QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(watcherBus->registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }

    void TearDown() override
    {
        for (const auto* name : {"item", "watcher", "host", "watcher2"}) {
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        }
    }

    QVariant property(const QString& service, const QString& path, const QString& interface,
                      const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << interface << name;
        const QDBusMessage reply = callAndWait(*host, get);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
};

} // namespace

TEST_F(StatusNotifierItemTest, RegistersAndShowsItsLabelAndMenu)
{
    int settings = 0;
    int quits = 0;
    auto item = std::make_unique<StatusNotifierItem>(*itemBus);
    ASSERT_TRUE(item->isExported());
    item->setMenu(MenuBarMenuBuilder::buildMenu([&] { ++settings; }, [&] { ++quits; }));
    item->setTitle({}, "↓ 1.5 KB/s    ↑ 2.45 MB/s");
    item->setToolTip("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring en0");

    ASSERT_TRUE(runEventLoopUntil([&] { return !watcher.registered.isEmpty(); }));
    const QString service = watcher.registered.front();
    EXPECT_EQ(service, item->serviceName());

    const QString sni = QStringLiteral("org.kde.StatusNotifierItem");
    const QString itemPath = QStringLiteral("/StatusNotifierItem");
    EXPECT_EQ(property(service, itemPath, sni, QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("↓ 1.5 KB/s    ↑ 2.45 MB/s"));
    EXPECT_FALSE(property(service, itemPath, sni, QStringLiteral("IconName")).toString().isEmpty());
    EXPECT_TRUE(property(service, itemPath, sni, QStringLiteral("ItemIsMenu")).toBool());
    EXPECT_EQ(property(service, itemPath, sni, QStringLiteral("Status")).toString(),
              QStringLiteral("Active"));
    EXPECT_EQ(
        property(service, itemPath, sni, QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
        QStringLiteral("/MenuBar"));

    // Hosts read everything at once; the tooltip and pixmaps must marshal.
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        service, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    getAll << sni;
    EXPECT_EQ(callAndWait(*host, getAll).type(), QDBusMessage::ReplyMessage);

    const QString menu = QStringLiteral("com.canonical.dbusmenu");
    const QString menuPath = QStringLiteral("/MenuBar");
    EXPECT_EQ(property(service, menuPath, menu, QStringLiteral("Version")).toUInt(), 3u);

    QDBusMessage layoutCall =
        QDBusMessage::createMethodCall(service, menuPath, menu, QStringLiteral("GetLayout"));
    layoutCall << 0 << -1 << QStringList{};
    const QDBusMessage layoutReply = callAndWait(*host, layoutCall);
    ASSERT_EQ(layoutReply.type(), QDBusMessage::ReplyMessage)
        << layoutReply.errorMessage().toStdString();
    const auto layout = qdbus_cast<DBusMenuLayoutItem>(layoutReply.arguments().at(1));
    ASSERT_EQ(layout.children.size(), 3);
    EXPECT_EQ(layout.children[0].properties.value(QStringLiteral("label")).toString(),
              QStringLiteral("Settings..."));
    EXPECT_EQ(layout.children[1].properties.value(QStringLiteral("type")).toString(),
              QStringLiteral("separator"));
    EXPECT_EQ(layout.children[2].properties.value(QStringLiteral("label")).toString(),
              QStringLiteral("Quit Nimbrel"));

    QDBusMessage about =
        QDBusMessage::createMethodCall(service, menuPath, menu, QStringLiteral("AboutToShow"));
    about << 0;
    EXPECT_EQ(callAndWait(*host, about).type(), QDBusMessage::ReplyMessage);

    QDBusMessage group = QDBusMessage::createMethodCall(service, menuPath, menu,
                                                        QStringLiteral("GetGroupProperties"));
    group << QVariant::fromValue(QList<int>{1, 3}) << QStringList{QStringLiteral("label")};
    EXPECT_EQ(callAndWait(*host, group).type(), QDBusMessage::ReplyMessage);

    QDBusMessage click =
        QDBusMessage::createMethodCall(service, menuPath, menu, QStringLiteral("Event"));
    click << 3 << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    EXPECT_EQ(callAndWait(*host, click).type(), QDBusMessage::ReplyMessage);
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(settings, 0);

    // Gone from the bus with the object.
    item.reset();
    settle();
    EXPECT_FALSE(host->interface()->isServiceRegistered(service).value());
}

TEST_F(StatusNotifierItemTest, RegistersAgainWhenThePanelComesBack)
{
    StatusNotifierItem item(*itemBus);
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.registered.size() == 1; }));

    // The panel restarts: the watcher's name goes and comes back with a new owner.
    watcherBus->unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    FakeWatcher restarted;
    auto second = QDBusConnection::connectToBus(QString::fromStdString(*bus.address()),
                                                QStringLiteral("watcher2"));
    ASSERT_TRUE(second.registerObject(QStringLiteral("/StatusNotifierWatcher"), &restarted,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(second.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    ASSERT_TRUE(runEventLoopUntil([&] { return !restarted.registered.isEmpty(); }));
    EXPECT_EQ(restarted.registered.front(), item.serviceName());
}

#include "StatusNotifierItemTest.moc"
