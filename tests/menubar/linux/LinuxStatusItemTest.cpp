// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/linux/LinuxStatusItem.h"

#include "menubar/FakeStatusItem.h"
#include "menubar/MenuBarContent.h"
#include "menubar/MenuLayout.h"
#include "menubar/linux/StatusNotifierItem.h"
#include "menubar/linux/XAppStatusIcon.h"
#include "support/AsyncTesting.h"
#include "support/SessionBus.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace nimbrel;
using namespace std::chrono_literals;
using nimbrel::testing::FakeStatusItem;
using nimbrel::testing::runEventLoopFor;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::SessionBus;

namespace {

// A panel's watcher comes and goes as a bus name on a connection of its own.
class LinuxStatusItemTest : public ::testing::Test {
protected:
    // Without a bus the skip returns from here and the test body does not run. TearDown still
    // does, with no item made.
    void SetUp() override
    {
        if (!bus.address()) {
            GTEST_SKIP() << bus.unavailableReason();
        }
        // Two named connections, so that the panel's names belong to another bus client than the
        // item's, as on a desktop.
        application = QDBusConnection::connectToBus(address(), QStringLiteral("application"));
        panel = QDBusConnection::connectToBus(address(), QStringLiteral("panel"));
    }

    void TearDown() override
    {
        // The item goes first, while the connection it was given is still registered under its
        // name.
        item.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("application"));
        QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
    }

    QString address() const { return QString::fromStdString(*bus.address()); }

    // The item gets a factory rather than an icon because the tray can come and go several times.
    // The 50 ms is the wait before the fallback appears, and the other waits are chosen around it:
    // 20 ms stays inside it, 150 and 200 ms are well past it.
    void makeItem()
    {
        item = std::make_unique<LinuxStatusItem>(
            application, [log = tray] { return std::make_unique<FakeStatusItem>(log); }, 50ms);
    }

    void panelStarts() { ASSERT_TRUE(panel.registerService(watcher)); }
    void panelStops() { ASSERT_TRUE(panel.unregisterService(watcher)); }

    const QString watcher = QString::fromLatin1(StatusNotifierItem::watcherService);
    // Declared before the connections and the item, so it is destroyed after them and the bus
    // outlives its users.
    SessionBus bus;
    // An empty name gives an unconnected object, a placeholder until SetUp assigns the real
    // connection.
    QDBusConnection application{QString()};
    QDBusConnection panel{QString()};
    // Shared with each fake icon, so the counts stay readable after an icon is destroyed and add
    // up over successive icons.
    std::shared_ptr<FakeStatusItem::Log> tray = std::make_shared<FakeStatusItem::Log>();
    std::unique_ptr<LinuxStatusItem> item;
};

TEST_F(LinuxStatusItemTest, WithAWatcherThereIsNoTrayIcon)
{
    panelStarts();
    makeItem();
    item->setPresentation(PanelPresentation::speedAsText);
    item->setTitle({}, "↓ 1 KB/s");
    runEventLoopFor(200ms);
    EXPECT_EQ(tray->created, 0);
    EXPECT_EQ(item->statusNotifierItem()->label(), QStringLiteral("↓ 1 KB/s"));
}

TEST_F(LinuxStatusItemTest, TheTrayStandsInWhileNoWatcherRuns)
{
    makeItem();
    item->setMenu(MenuBarMenuBuilder::buildMenu({}, {}, {}));
    item->setPresentation(PanelPresentation::iconOnly);
    item->setTitle({}, "↓ 1 KB/s");
    item->setToolTip("tip");
    EXPECT_EQ(tray->created, 0) << "the fallback waits before it appears";
    ASSERT_TRUE(runEventLoopUntil([&] { return tray->created == 1; }));
    // It starts with what the item already shows, then follows it.
    EXPECT_EQ(tray->presentation, PanelPresentation::iconOnly);
    EXPECT_EQ(tray->plainText, "↓ 1 KB/s");
    EXPECT_EQ(tray->toolTip, "tip");
    EXPECT_EQ(tray->menu.items.size(), 4U);
    item->setTitle({}, "↓ 2 KB/s");
    EXPECT_EQ(tray->plainText, "↓ 2 KB/s");

    // A panel starts: the tray icon goes. It stops: the tray comes back.
    panelStarts();
    ASSERT_TRUE(runEventLoopUntil([&] { return tray->destroyed == 1; }));
    panelStops();
    ASSERT_TRUE(runEventLoopUntil([&] { return tray->created == 2; }));
    EXPECT_EQ(tray->plainText, "↓ 2 KB/s");
}

TEST_F(LinuxStatusItemTest, APanelRestartDoesNotFlashTheTray)
{
    panelStarts();
    makeItem();
    panelStops();
    runEventLoopFor(20ms);
    panelStarts();
    runEventLoopFor(200ms);
    EXPECT_EQ(tray->created, 0);
}

// The Ayatana indicator service is the watcher in every session where an indicator applet is
// installed, and draws nothing itself: while no applet on a panel takes the item, the tray
// stands in; an applet that comes later takes over.
TEST_F(LinuxStatusItemTest, TheTrayStandsInWhileNoIndicatorAppletTakesTheItem)
{
    const QString program = QStringLiteral(
        "/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service");
    if (!QFileInfo(program).isExecutable()) {
        GTEST_SKIP() << "the Ayatana indicator service is not installed";
    }
    QProcess service;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
    service.setProcessEnvironment(environment);
    service.start(program, {});
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return application.interface()->isServiceRegistered(watcher).value(); }, 10s));
    item = std::make_unique<LinuxStatusItem>(
        application, [log = tray] { return std::make_unique<FakeStatusItem>(log); }, 50ms, 300ms);
    item->setMenu(MenuBarMenuBuilder::buildMenu({}, {}, {}));
    item->setTitle({}, "↓ 1 KB/s");
    ASSERT_TRUE(runEventLoopUntil([&] { return tray->created == 1; }, 5s))
        << "the service took the item, and no applet did";
    EXPECT_EQ(tray->plainText, "↓ 1 KB/s");

    // An applet reads the item's menu as it takes the item onto its panel.
    QDBusMessage layout = QDBusMessage::createMethodCall(
        application.baseService(), QStringLiteral("/MenuBar"),
        QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList();
    panel.asyncCall(layout);
    ASSERT_TRUE(runEventLoopUntil([&] { return tray->destroyed == 1; }, 5s));
    runEventLoopFor(500ms);
    EXPECT_EQ(tray->created, 1) << "the tray icon came back beside the applet's item";
    service.kill();
    service.waitForFinished();
}

} // namespace

// Where an XApp status applet runs (Cinnamon's), the item shows itself to it natively: listed by
// its object manager with its label and icon, changes told with PropertiesChanged, and a click
// passed on with its place opens the menu there.
class PropertiesRecorder : public QObject {
    Q_OBJECT

public:
    // The changed properties of each signal, in order of arrival, so the last entry is the newest.
    QList<QVariantMap> changes;

public Q_SLOTS:
    // The parameter types must match the SLOT text given to connect, as that is resolved by name
    // at run time.
    void changed(const QString&, const QVariantMap& properties, const QStringList&)
    {
        changes.append(properties);
    }
};

TEST_F(LinuxStatusItemTest, AnXAppAppletShowsTheItemNativelyWithItsLabel)
{
    const QString monitor = QStringLiteral("org.x.StatusIconMonitor.cinnamon_0");
    ASSERT_TRUE(panel.registerService(monitor));
    makeItem();
    int settings = 0;
    item->setMenu(MenuBarMenuBuilder::buildMenu([&] { ++settings; }, {}, {}));
    const auto title = [](const std::string& download) {
        return MenuBarRenderer::render(
            MenuBarContent{DisplayMode::bothDirections, BothDirectionsStyle::separateSpeeds,
                           SingleDirectionArrowStyle::withArrow, download, "2 KB/s"});
    };
    item->setTitle(title("1 KB/s"), "↓ 1 KB/s    ↑ 2 KB/s");
    item->setToolTip("↓ 1 KB/s    ↑ 2 KB/s\nMeasuring eth0");
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return item->xappStatusIcon() && item->xappStatusIcon()->isShown(); }));
    const QString service = item->xappStatusIcon()->serviceName();
    // No status-notifier watcher, but no tray icon either: the applet shows the item.
    runEventLoopFor(150ms);
    EXPECT_EQ(tray->created, 0);
    EXPECT_TRUE(service.startsWith(QStringLiteral("org.x.StatusIcon.")));
    EXPECT_EQ(service.count(QLatin1Char('.')), 3) << "four parts, as the applets require";

    const auto call = [&](const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = panel.asyncCall(message);
        runEventLoopUntil([&] { return pending.isFinished(); });
        return pending.reply();
    };
    const QDBusMessage objects = call(QStringLiteral("/org/x/StatusIcon"),
                                      QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                      QStringLiteral("GetManagedObjects"));
    ASSERT_EQ(objects.type(), QDBusMessage::ReplyMessage) << objects.errorMessage().toStdString();
    const auto managed = qdbus_cast<DBusManagedObjects>(objects.arguments().at(0));
    ASSERT_EQ(managed.size(), 1);
    const QDBusObjectPath path = managed.firstKey();
    const QVariantMap properties = managed.first().value(QStringLiteral("org.x.StatusIcon"));
    EXPECT_EQ(properties.value(QStringLiteral("Label")).toString(),
              QStringLiteral("↓ 1 KB/s    ↑ 2 KB/s"));
    EXPECT_EQ(properties.value(QStringLiteral("TooltipText")).toString(),
              QStringLiteral("↓ 1 KB/s    ↑ 2 KB/s\nMeasuring eth0"));
    EXPECT_TRUE(properties.value(QStringLiteral("Visible")).toBool());
    // From a build folder, the logo as a file, by its path.
    const QString icon = properties.value(QStringLiteral("IconName")).toString();
    EXPECT_TRUE(QFileInfo(icon).isFile()) << icon.toStdString();

    PropertiesRecorder recorder;
    ASSERT_TRUE(panel.connect(service, path.path(),
                              QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("PropertiesChanged"), &recorder,
                              SLOT(changed(QString, QVariantMap, QStringList))));
    item->setTitle(title("5 KB/s"), "↓ 5 KB/s    ↑ 2 KB/s");
    ASSERT_TRUE(runEventLoopUntil([&] { return !recorder.changes.isEmpty(); }));
    EXPECT_EQ(recorder.changes.back().value(QStringLiteral("Label")).toString(),
              QStringLiteral("↓ 5 KB/s    ↑ 2 KB/s"));

    // The speed in the icon: no label at once, and from the next title a painted file under a
    // new path.
    recorder.changes.clear();
    item->setPresentation(PanelPresentation::speedInIcon);
    ASSERT_TRUE(runEventLoopUntil([&] { return !recorder.changes.isEmpty(); }));
    EXPECT_TRUE(recorder.changes.back().contains(QStringLiteral("Label")));
    EXPECT_TRUE(recorder.changes.back().value(QStringLiteral("Label")).toString().isEmpty());
    recorder.changes.clear();
    item->setTitle(title("7 KB/s"), "↓ 7 KB/s    ↑ 2 KB/s");
    ASSERT_TRUE(runEventLoopUntil([&] { return !recorder.changes.isEmpty(); }));
    const QString painted = recorder.changes.back().value(QStringLiteral("IconName")).toString();
    EXPECT_NE(painted, icon);
    EXPECT_TRUE(QFileInfo(painted).isFile()) << painted.toStdString();

    // A primary click on an applet along the bottom of the screen.
    const QDBusMessage release = call(path.path(), QStringLiteral("org.x.StatusIcon"),
                                      QStringLiteral("ButtonRelease"), {40, 500, 1U, 0U, 3});
    EXPECT_EQ(release.type(), QDBusMessage::ReplyMessage) << release.errorMessage().toStdString();
    ASSERT_TRUE(runEventLoopUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_LE(menu->geometry().bottom(), 500) << "above the point, away from the panel";
    menu->actions().at(0)->trigger();
    menu->hide();
    runEventLoopFor(50ms);
    EXPECT_EQ(settings, 1);

    // The item leaves the bus with the program.
    item.reset();
    runEventLoopFor(100ms);
    EXPECT_FALSE(panel.interface()->isServiceRegistered(service).value());
}

// An applet that starts after Nimbrel (Cinnamon restarted) finds the item too.
TEST_F(LinuxStatusItemTest, AnXAppAppletThatStartsLaterShowsTheItem)
{
    makeItem();
    runEventLoopFor(100ms);
    EXPECT_EQ(item->xappStatusIcon(), nullptr) << "nothing on the bus for no applet";
    ASSERT_TRUE(panel.registerService(QStringLiteral("org.x.StatusIconMonitor.cinnamon_0")));
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return item->xappStatusIcon() && item->xappStatusIcon()->isShown(); }));
}

#include "LinuxStatusItemTest.moc"
