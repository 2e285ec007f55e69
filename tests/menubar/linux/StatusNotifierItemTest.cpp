// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The status item on a real session bus (a private dbus-daemon), talked to as panel hosts do.
#include "menubar/linux/StatusNotifierItem.h"

#include "base/InstalledIcon.h"
#include "menubar/MenuBarContent.h"
#include "menubar/MenuLayout.h"
#include "support/AsyncTesting.h"
#include "support/SessionBus.h"

#include <future>

#include <QAction>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

using namespace nimbrel;
using namespace std::chrono_literals;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::SessionBus;
using nimbrel::testing::settle;

namespace {

// Stands in for the panel's watcher: records every registration and lists the items it kept as
// "<caller's bus name><object path>", as the Ayatana and KDE watchers do, or with `separator`
// between the two ("@" in GNOME's extension). `dropFirst` drops the first registration, as
// GNOME's extension does when it fails to set an item up.
class FakeWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    QStringList registered;
    QStringList kept;
    bool dropFirst = false;
    QString separator;

    // Each listing is an item's check of its registration.
    mutable int listings = 0;

    QStringList items() const
    {
        ++listings;
        return kept;
    }

Q_SIGNALS:
    void StatusNotifierHostRegistered();

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service)
    {
        registered.append(service);
        if (dropFirst && registered.size() == 1) {
            return;
        }
        kept.append(service.startsWith(QLatin1Char('/')) ? message().service() + separator + service
                                                         : service);
    }
};

// Counts the item's signals as a host receives them from the bus.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    int labels = 0;
    int toolTips = 0;
    int icons = 0;
    QString guide;

public Q_SLOTS:
    void label(const QString&, const QString& sentGuide)
    {
        ++labels;
        guide = sentGuide;
    }
    void toolTip() { ++toolTips; }
    void icon() { ++icons; }
};

QDBusMessage callAndWait(QDBusConnection& connection, const QDBusMessage& message)
{
    QDBusPendingCall pending = connection.asyncCall(message);
    runEventLoopUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

class StatusNotifierItemTest : public ::testing::Test {
protected:
    // The registration check, soon after each registration.
    static constexpr std::chrono::milliseconds checkDelay{20};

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
                                               QDBusConnection::ExportAllSlots |
                                                   QDBusConnection::ExportAllSignals |
                                                   QDBusConnection::ExportAllProperties));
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

TEST_F(StatusNotifierItemTest, EveryMenuCallIsAnsweredWhateverItCarries)
{
    auto item = std::make_unique<StatusNotifierItem>(*itemBus);
    item->setMenu(MenuBarMenuBuilder::buildMenu([] {}, [] {}, [] {}));
    const QString service = item->serviceName();
    const auto menuCall = [&](const char* method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                           QStringLiteral("com.canonical.dbusmenu"),
                                                           QString::fromLatin1(method));
        call.setArguments(arguments);
        return callAndWait(*host, call);
    };

    // A million ids, repeated and unknown ones among them: each item once, in the order asked.
    QList<int> ids(1'000'000, 3);
    ids[0] = 2;
    ids[1] = 99;
    ids.back() = 1;
    const QDBusMessage group =
        menuCall("GetGroupProperties", {QVariant::fromValue(ids), QStringList{}});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    QList<int> answered;
    for (const auto& entry : qdbus_cast<DBusMenuItemPropertiesList>(group.arguments().at(0))) {
        answered.append(entry.id);
    }
    EXPECT_EQ(answered, (QList<int>{2, 3, 1}));

    // An unknown item or property is an error, never silence; a property the item leaves out
    // has the protocol's default.
    const QDBusMessage unknownItem = menuCall("GetProperty", {42, QStringLiteral("label")});
    EXPECT_EQ(unknownItem.errorName(), QStringLiteral("com.canonical.dbusmenu.UnknownId"));
    const QDBusMessage unknownName = menuCall("GetProperty", {1, QStringLiteral("no-such-one")});
    EXPECT_EQ(unknownName.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    const QDBusMessage label = menuCall("GetProperty", {1, QStringLiteral("label")});
    ASSERT_EQ(label.type(), QDBusMessage::ReplyMessage) << label.errorMessage().toStdString();
    EXPECT_EQ(label.arguments().at(0).value<QDBusVariant>().variant().toString(),
              QStringLiteral("Settings..."));
    const QDBusMessage enabled = menuCall("GetProperty", {2, QStringLiteral("enabled")});
    ASSERT_EQ(enabled.type(), QDBusMessage::ReplyMessage) << enabled.errorMessage().toStdString();
    EXPECT_TRUE(enabled.arguments().at(0).value<QDBusVariant>().variant().toBool());

    EXPECT_TRUE(host->interface()->isServiceRegistered(service).value()) << "still on the bus";
}

TEST_F(StatusNotifierItemTest, RegistersAndShowsItsLabelAndMenu)
{
    int settings = 0;
    int activities = 0;
    int quits = 0;
    auto item = std::make_unique<StatusNotifierItem>(*itemBus);
    ASSERT_TRUE(item->isExported());
    item->setPresentation(PanelPresentation::speedAsText);
    item->setMenu(MenuBarMenuBuilder::buildMenu([&] { ++settings; }, [&] { ++activities; },
                                                [&] { ++quits; }));
    item->setTitle({}, "↓ 1.5 KB/s    ↑ 2.45 MB/s");
    item->setToolTip("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring en0");

    ASSERT_TRUE(runEventLoopUntil([&] { return !watcher.registered.isEmpty(); }));
    // By object path, which every watcher resolves from the caller.
    EXPECT_EQ(watcher.registered.front(), QStringLiteral("/StatusNotifierItem"));
    ASSERT_EQ(watcher.kept.size(), 1);
    EXPECT_TRUE(item->isOurEntry(watcher.kept.front()));
    const QString service = item->serviceName();

    const QString sni = QStringLiteral("org.kde.StatusNotifierItem");
    const QString itemPath = QStringLiteral("/StatusNotifierItem");
    // The label is given once the watcher lists the item, its host having it.
    EXPECT_TRUE(
        property(service, itemPath, sni, QStringLiteral("XAyatanaLabel")).toString().isEmpty());
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.listings == 1; }, 5s));
    // The listing's answer reaches the item over the bus, a slow build's turns later.
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            return property(service, itemPath, sni, QStringLiteral("XAyatanaLabel")).toString() ==
                   QStringLiteral("↓ 1.5 KB/s    ↑ 2.45 MB/s");
        },
        5s))
        << property(service, itemPath, sni, QStringLiteral("XAyatanaLabel"))
               .toString()
               .toStdString();
    // From a build folder, on a host that takes pixmaps: the logo's, and no name.
    EXPECT_TRUE(property(service, itemPath, sni, QStringLiteral("IconName")).toString().isEmpty());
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
    std::vector<std::string> lines;
    for (const auto& child : layout.children) {
        // GTK hosts log a critical for every shortcut they are given.
        EXPECT_FALSE(child.properties.contains(QStringLiteral("shortcut")));
        lines.push_back(
            child.properties.value(QStringLiteral("type")) == QStringLiteral("separator")
                ? "---"
                : child.properties.value(QStringLiteral("label")).toString().toStdString());
    }
    EXPECT_EQ(lines, nimbrel::testing::expectedMenuLines);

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
    click << 4 << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    EXPECT_EQ(callAndWait(*host, click).type(), QDBusMessage::ReplyMessage);
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(settings, 0);
    QDBusMessage activityClick =
        QDBusMessage::createMethodCall(service, menuPath, menu, QStringLiteral("Event"));
    activityClick << 2 << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    EXPECT_EQ(callAndWait(*host, activityClick).type(), QDBusMessage::ReplyMessage);
    settle();
    EXPECT_EQ(activities, 1);
    EXPECT_EQ(quits, 1);

    // Hosts built on libdbusmenu (MATE, Xfce, Budgie) click through EventGroup, a(isvu), only.
    QDBusMessage groupClick =
        QDBusMessage::createMethodCall(service, menuPath, menu, QStringLiteral("EventGroup"));
    groupClick << QVariant::fromValue(
        DBusMenuEventList{{1, QStringLiteral("clicked"), QDBusVariant(0), 0u},
                          {42, QStringLiteral("clicked"), QDBusVariant(0), 0u}});
    const QDBusMessage groupReply = callAndWait(*host, groupClick);
    ASSERT_EQ(groupReply.type(), QDBusMessage::ReplyMessage)
        << groupReply.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(groupReply.arguments().at(0)), QList<int>{42});
    settle();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);

    // Plasma calls Activate on a left click and opens the menu only when that fails.
    for (const auto* method : {"Activate", "SecondaryActivate"}) {
        QDBusMessage activate =
            QDBusMessage::createMethodCall(service, itemPath, sni, QString::fromLatin1(method));
        activate << 10 << 10;
        EXPECT_EQ(callAndWait(*host, activate).type(), QDBusMessage::ErrorMessage) << method;
    }
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // LXQt's panel and Cinnamon's watcher open nothing themselves: the item opens its menu where
    // the click was.
    item->setHost(PanelHost{.leavesTheMenuToTheItem = true});
    QDBusMessage activate =
        QDBusMessage::createMethodCall(service, itemPath, sni, QStringLiteral("Activate"));
    activate << 40 << 30;
    EXPECT_EQ(callAndWait(*host, activate).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(runEventLoopUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> popupLines;
    for (const QAction* action : popup->actions()) {
        popupLines.push_back(action->isSeparator() ? "---" : action->text().toStdString());
    }
    EXPECT_EQ(popupLines, nimbrel::testing::expectedMenuLines);
    popup->actions().at(0)->trigger();
    popup->hide();
    settle();
    EXPECT_EQ(settings, 2);

    // Gone from the bus with the object.
    item.reset();
    settle();
    EXPECT_FALSE(host->interface()->isServiceRegistered(service).value());
}

// What hosts learn from introspection is what they may call: every method and signal of both
// interfaces must be there (QtDBus silently leaves out those whose types it cannot resolve).
TEST_F(StatusNotifierItemTest, IntrospectionListsTheWholeProtocol)
{
    StatusNotifierItem item(*itemBus);
    ASSERT_TRUE(item.isExported());
    auto introspect = [&](const QString& path) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            item.serviceName(), path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect"));
        return callAndWait(*host, call).arguments().value(0).toString();
    };
    const QString menuXml = introspect(QStringLiteral("/MenuBar"));
    for (const auto* method : {"GetLayout", "GetGroupProperties", "GetProperty", "Event",
                               "EventGroup", "AboutToShow", "AboutToShowGroup"}) {
        EXPECT_TRUE(menuXml.contains(
            QStringLiteral("<method name=\"%1\">").arg(QString::fromLatin1(method))))
            << method;
    }
    for (const auto* signal :
         {"ItemsPropertiesUpdated", "LayoutUpdated", "ItemActivationRequested"}) {
        EXPECT_TRUE(menuXml.contains(
            QStringLiteral("<signal name=\"%1\">").arg(QString::fromLatin1(signal))))
            << signal;
    }
    EXPECT_TRUE(menuXml.contains(QStringLiteral("<arg name=\"events\" type=\"a(isvu)\"")))
        << menuXml.toStdString();

    const QString itemXml = introspect(QStringLiteral("/StatusNotifierItem"));
    for (const auto* property : {"IconPixmap", "OverlayIconPixmap", "AttentionIconPixmap",
                                 "ToolTip", "XAyatanaLabel", "ItemIsMenu", "Menu"}) {
        EXPECT_TRUE(itemXml.contains(
            QStringLiteral("<property name=\"%1\"").arg(QString::fromLatin1(property))))
            << property;
    }
    for (const auto* method :
         {"Activate", "SecondaryActivate", "ContextMenu", "Scroll", "ProvideXdgActivationToken"}) {
        EXPECT_TRUE(itemXml.contains(
            QStringLiteral("<method name=\"%1\">").arg(QString::fromLatin1(method))))
            << method;
    }
}

// Icon-only hosts (KDE Plasma, Xfce's status tray, waybar) draw the pixmaps when no icon theme
// has Nimbrel's icon: with the icon only, the logo, at the sizes panels use, in network byte
// order.
TEST_F(StatusNotifierItemTest, CarriesTheLogoAsPixmaps)
{
    StatusNotifierItem item(*itemBus);
    item.setPresentation(PanelPresentation::iconOnly);
    item.setTitle(MenuBarRenderer::render(MenuBarContent{}), "↓ ↑ 0 KB/s");
    const auto pixmaps = qdbus_cast<StatusNotifierPixmapList>(
        property(item.serviceName(), QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap"))
            .value<QDBusArgument>());
    QList<int> sizes;
    for (const auto& pixmap : pixmaps) {
        sizes.append(pixmap.width);
        EXPECT_EQ(pixmap.width, pixmap.height);
        ASSERT_EQ(pixmap.data.size(), pixmap.width * pixmap.height * 4);
    }
    EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));
    const auto& largest = pixmaps[4];
    const QImage logo = QImage(QStringLiteral(":/nimbrel/AppLogo.png"))
                            .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
    const auto* bytes = reinterpret_cast<const uchar*>(largest.data.constData());
    const int centre = (24 * 48 + 24) * 4;
    EXPECT_EQ(qAlpha(logo.pixel(24, 24)), bytes[centre]);
    EXPECT_EQ(qRed(logo.pixel(24, 24)), bytes[centre + 1]);
    EXPECT_EQ(qGreen(logo.pixel(24, 24)), bytes[centre + 2]);
    EXPECT_EQ(qBlue(logo.pixel(24, 24)), bytes[centre + 3]);
    EXPECT_GT(qAlpha(logo.pixel(24, 24)), 0);
}

// Run from a build folder, where nothing is installed, the panels that tint symbolic icons
// still get Nimbrel's own, as a file in the item's folder.
TEST_F(StatusNotifierItemTest, GivesTheMonochromeIconToPanelsThatTintIt)
{
    StatusNotifierItem item(*itemBus);
    // Registered first: the item then learns its host from the watcher (this test program's).
    ASSERT_TRUE(runEventLoopUntil([&] { return !watcher.registered.isEmpty(); }));
    item.setHost(PanelHost{.drawsLabels = true, .tintsSymbolicIcons = true});
    item.setTitle(MenuBarRenderer::render(MenuBarContent{}), "↓ ↑ 0 KB/s");
    const QString service = item.serviceName();
    const QString path = QStringLiteral("/StatusNotifierItem");
    const QString sni = QStringLiteral("org.kde.StatusNotifierItem");
    EXPECT_EQ(property(service, path, sni, QStringLiteral("IconName")).toString(),
              QStringLiteral("com.quorvane.Nimbrel-symbolic"));
    const InstalledIcon& installed = InstalledIcon::current(InstalledIcon::Kind::symbolic);
    if (installed.name != InstalledIcon::genericName) {
        return;
    }
    const QString folder = property(service, path, sni, QStringLiteral("IconThemePath")).toString();
    ASSERT_EQ(folder, item.iconFilesFolder());
    QFile source(QStringLiteral(":/nimbrel/AppLogo-symbolic.svg"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray svg = source.readAll();
    EXPECT_TRUE(svg.contains("ColorScheme-Text"));
    for (const QString& file :
         {QStringLiteral("/com.quorvane.Nimbrel-symbolic.svg"),
          QStringLiteral("/hicolor/scalable/apps/com.quorvane.Nimbrel-symbolic.svg")}) {
        QFile written(folder + file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(written.readAll(), svg);
    }

    // Elsewhere the coloured logo, whose pixmaps every host can draw.
    item.setHost(PanelHost{.drawsLabels = true});
    EXPECT_TRUE(property(service, path, sni, QStringLiteral("IconName")).toString().isEmpty());
}

TEST(PanelHost, IsKnownByTheWatchersProgram)
{
    struct Case {
        const char* program;
        PanelHost host;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"/usr/bin/gnome-shell", {.drawsLabels = true, .tintsSymbolicIcons = true}},
             {"/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service",
              {.drawsLabels = true, .needsIconName = true, .passesItemsToApplets = true}},
             {"kded5", {.tintsSymbolicIcons = true}},
             {"/usr/bin/plasmashell", {.tintsSymbolicIcons = true}},
             {"lxqt-panel", {.needsIconName = true, .leavesTheMenuToTheItem = true}},
             {"/usr/libexec/xapps/xapp-sn-watcher",
              {.leavesTheMenuToTheItem = true, .bridgesToXAppApplets = true}},
             {"/usr/bin/xfce4-panel", {}},
             {"waybar", {}},
             {"", {}},
             // Only the program's own name counts, not a folder named like a host.
             {"/opt/gnome-shell/bin/my-panel", {}},
         }) {
        EXPECT_EQ(PanelHost::ofProgram(c.program), c.host) << c.program;
    }
}

// Where the panel draws no label, the speed is painted into the icon at every size a host may
// pick, told with NewIcon only when the painted text changes; for hosts that load icons by name
// the painting is also a file under a new name each time, the one before removed.
TEST_F(StatusNotifierItemTest, PaintsTheSpeedIntoTheIconWhereThePanelDrawsNoLabel)
{
    const QString sni = QStringLiteral("org.kde.StatusNotifierItem");
    const QString path = StatusNotifierItem::objectPath();
    SignalCounter counter;
    ASSERT_TRUE(
        host->connect(QString(), path, sni, QStringLiteral("NewIcon"), &counter, SLOT(icon())));
    StatusNotifierItem item(*itemBus, checkDelay);
    const QString service = item.serviceName();
    // This test program owns the watcher: a host of the common kind, which draws icons only.
    ASSERT_TRUE(runEventLoopUntil([&] { return !watcher.registered.isEmpty(); }));
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.listings == 1; }));
    EXPECT_EQ(item.host(), PanelHost{});
    EXPECT_EQ(item.shownPresentation(), PanelPresentation::speedInIcon);
    const auto pixmaps = [&] {
        return qdbus_cast<StatusNotifierPixmapList>(
            property(service, path, sni, QStringLiteral("IconPixmap")).value<QDBusArgument>());
    };
    const StatusNotifierPixmapList logo = pixmaps();

    const auto title = [](const std::string& download) {
        return MenuBarRenderer::render(
            MenuBarContent{DisplayMode::bothDirections, BothDirectionsStyle::separateSpeeds,
                           SingleDirectionArrowStyle::withArrow, download, "2.45 MB/s"});
    };
    item.setTitle(title("1.51 KB/s"), "↓ 1.51 KB/s    ↑ 2.45 MB/s");
    EXPECT_TRUE(property(service, path, sni, QStringLiteral("XAyatanaLabel")).toString().isEmpty());
    EXPECT_TRUE(property(service, path, sni, QStringLiteral("IconName")).toString().isEmpty());
    const StatusNotifierPixmapList painted = pixmaps();
    QList<int> sizes;
    for (const auto& pixmap : painted) {
        sizes.append(pixmap.width);
        ASSERT_EQ(pixmap.data.size(), pixmap.width * pixmap.height * 4);
    }
    EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));
    ASSERT_EQ(logo.size(), painted.size());
    EXPECT_NE(logo.back().data, painted.back().data);
    // At 22 px the two lines, each in its direction's colour: green above, blue below.
    const StatusNotifierPixmap& small = painted[1];
    const auto pixel = [&](int x, int y) {
        const auto* argb =
            reinterpret_cast<const uchar*>(small.data.constData()) + (y * small.width + x) * 4;
        return QColor(argb[1], argb[2], argb[3], argb[0]);
    };
    int green = 0;
    int blue = 0;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 22; ++x) {
            const QColor c = pixel(x, y);
            green += c.alpha() > 160 && c.green() > c.red() + 60 && y < 11;
            blue += c.alpha() > 160 && c.blue() > c.red() + 80 && y >= 11;
        }
    }
    EXPECT_GT(green, 10);
    EXPECT_GT(blue, 10);

    // "1.5K" both: no new icon. "1.6K": one.
    settle();
    const int icons = counter.icons;
    item.setTitle(title("1.53 KB/s"), "↓ 1.53 KB/s    ↑ 2.45 MB/s");
    item.setTitle(title("1.63 KB/s"), "↓ 1.63 KB/s    ↑ 2.45 MB/s");
    EXPECT_TRUE(runEventLoopUntil([&] { return counter.icons == icons + 1; }));
    settle();
    EXPECT_EQ(counter.icons, icons + 1);
    EXPECT_NE(pixmaps().back().data, painted.back().data);

    // A host that loads icons by name gets a file, under a new name at each change.
    item.setHost(PanelHost{.needsIconName = true});
    const QString first = property(service, path, sni, QStringLiteral("IconName")).toString();
    const QString folder = property(service, path, sni, QStringLiteral("IconThemePath")).toString();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(folder, item.iconFilesFolder());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    for (const int size : {16, 22, 64}) {
        const QImage file(
            QStringLiteral("%1/hicolor/%2x%2/apps/%3.png").arg(folder).arg(size).arg(first));
        EXPECT_EQ(file.size(), QSize(size, size)) << size;
    }
    EXPECT_EQ(QImage(folder + QLatin1Char('/') + first + QStringLiteral(".png")).width(), 64);
    item.setTitle(title("9.9 KB/s"), "↓ 9.9 KB/s    ↑ 2.45 MB/s");
    const QString second = property(service, path, sni, QStringLiteral("IconName")).toString();
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + second + QStringLiteral(".png")));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + first + QStringLiteral(".png")));

    // The icon only: the logo, still by name for such a host, and no label.
    item.setPresentation(PanelPresentation::iconOnly);
    EXPECT_EQ(property(service, path, sni, QStringLiteral("IconName")).toString(),
              QStringLiteral("nimbrel-logo"));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + second + QStringLiteral(".png")));
    EXPECT_EQ(pixmaps().back().data, logo.back().data);
    EXPECT_TRUE(property(service, path, sni, QStringLiteral("XAyatanaLabel")).toString().isEmpty());

    // A panel that draws labels shows the text by itself; the folder goes with the item.
    item.setPresentation(PanelPresentation::automatic);
    item.setHost(PanelHost{.drawsLabels = true, .needsIconName = true});
    EXPECT_EQ(property(service, path, sni, QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("↓ 9.9 KB/s    ↑ 2.45 MB/s"));
}

TEST_F(StatusNotifierItemTest, RegistersAgainWhenTheWatcherDropsTheItem)
{
    watcher.dropFirst = true;
    StatusNotifierItem item(*itemBus, checkDelay);
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.registered.size() == 2; }));
    ASSERT_EQ(watcher.kept.size(), 1);
    EXPECT_TRUE(item.isOurEntry(watcher.kept.front()));
    // Listed now: the check after the second registration registers no more.
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.listings == 2; }));
    settle();
    EXPECT_EQ(watcher.registered.size(), 2);
}

// A panel whose host comes to a running watcher (Cinnamon's, after a restart of the shell) knows
// only the items that register after it says so.
TEST_F(StatusNotifierItemTest, RegistersAgainWhenANewHostComes)
{
    StatusNotifierItem item(*itemBus);
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.registered.size() == 1; }));
    Q_EMIT watcher.StatusNotifierHostRegistered();
    EXPECT_TRUE(runEventLoopUntil([&] { return watcher.registered.size() == 2; }, 5s));
}

TEST_F(StatusNotifierItemTest, KnowsItsEntryInTheFormsTheWatchersList)
{
    watcher.separator = QStringLiteral("@");
    StatusNotifierItem item(*itemBus, checkDelay);
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.kept.size() == 1; }));
    EXPECT_TRUE(item.isOurEntry(watcher.kept.front()));
    // Found in the list when checked, so registered once only.
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.listings == 1; }));
    settle();
    EXPECT_EQ(watcher.registered.size(), 1);

    const QString ours = itemBus->baseService();
    EXPECT_TRUE(item.isOurEntry(ours + QStringLiteral("/StatusNotifierItem")));
    EXPECT_FALSE(item.isOurEntry(QStringLiteral(":1.999/StatusNotifierItem")));
    EXPECT_FALSE(item.isOurEntry(QStringLiteral(":1.999@/StatusNotifierItem")));
    EXPECT_FALSE(item.isOurEntry(ours + QStringLiteral("9/StatusNotifierItem")));
}

// Every second a new title: nothing may go on the bus while no watcher listens; once one does,
// the label once as the host has the item (GNOME's extension shows none until it hears of one),
// then one signal per label change, and a tooltip signal only for a host that read the tooltip
// since the last one (a label host never does; an icon-only host reads it after each signal).
TEST_F(StatusNotifierItemTest, SignalsOnlyChangesAndOnlyToAWatcher)
{
    watcherBus->unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    SignalCounter counter;
    const QString sni = QStringLiteral("org.kde.StatusNotifierItem");
    const QString path = StatusNotifierItem::objectPath();
    ASSERT_TRUE(host->connect(QString(), path, sni, QStringLiteral("XAyatanaNewLabel"), &counter,
                              SLOT(label(QString, QString))));
    ASSERT_TRUE(host->connect(QString(), path, sni, QStringLiteral("NewToolTip"), &counter,
                              SLOT(toolTip())));
    StatusNotifierItem item(*itemBus, checkDelay);
    item.setPresentation(PanelPresentation::speedAsText);
    item.setTitleGuide("↓ 888.88 Mb/s");
    auto showSecond = [&](int second) {
        const std::string title = "↓ " + std::to_string(second) + " KB/s";
        item.setTitle({}, title);
        item.setToolTip(title + "\nMeasuring eth0");
        settle();
    };
    // A signal sent to the bus would have reached the counter once the bus has answered this.
    auto flush = [&] {
        callAndWait(*host, QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetId")));
        settle();
    };
    for (int second = 1; second <= 3; ++second) {
        showSecond(second);
    }
    flush();
    EXPECT_EQ(counter.labels, 0);
    EXPECT_EQ(counter.toolTips, 0);

    // A watcher comes: the item registers, and once the watcher lists it, the host hears the
    // label it has now and reads it.
    ASSERT_TRUE(watcherBus->registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    ASSERT_TRUE(runEventLoopUntil([&] { return !watcher.registered.isEmpty(); }));
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.listings == 1; }));
    EXPECT_TRUE(runEventLoopUntil([&] { return counter.labels == 1; }))
        << "the label, once the watcher lists the item";
    EXPECT_EQ(property(itemBus->baseService(), path, sni, QStringLiteral("XAyatanaLabel")),
              QStringLiteral("↓ 3 KB/s"));
    for (int second = 4; second <= 6; ++second) {
        showSecond(second);
        showSecond(second); // the same again: nothing new to say
    }
    EXPECT_TRUE(runEventLoopUntil([&] { return counter.labels == 4; }))
        << counter.labels << " label signals";
    flush();
    EXPECT_EQ(counter.labels, 4);
    EXPECT_EQ(counter.toolTips, 0);
    EXPECT_EQ(counter.guide, QStringLiteral("↓ 888.88 Mb/s"));
    EXPECT_EQ(property(itemBus->baseService(), path, sni, QStringLiteral("XAyatanaLabelGuide")),
              QStringLiteral("↓ 888.88 Mb/s"));

    // A host reads the tooltip: the next change is told once, and then not until it reads again.
    const auto toolTip = qdbus_cast<StatusNotifierToolTip>(
        property(itemBus->baseService(), path, sni, QStringLiteral("ToolTip"))
            .value<QDBusArgument>());
    EXPECT_EQ(toolTip.title, QStringLiteral("↓ 6 KB/s"));
    showSecond(7);
    showSecond(8);
    EXPECT_TRUE(runEventLoopUntil([&] { return counter.toolTips == 1; }));
    (void)property(itemBus->baseService(), path, sni, QStringLiteral("ToolTip"));
    showSecond(9);
    flush();
    EXPECT_EQ(counter.labels, 7);
    EXPECT_EQ(counter.toolTips, 2);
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
                                      QDBusConnection::ExportAllSlots |
                                          QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(second.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    ASSERT_TRUE(runEventLoopUntil([&] { return !restarted.registered.isEmpty(); }));
    EXPECT_TRUE(item.isOurEntry(restarted.kept.front()));
}

// Icon-only panels read the painted icon back after every change, each second while data flows:
// they are answered without the program's own thread, which may be busy meanwhile.
TEST_F(StatusNotifierItemTest, HostsReadTheIconWhileTheProgramIsBusy)
{
    StatusNotifierItem item(*itemBus);
    const QString sni = QStringLiteral("org.kde.StatusNotifierItem");
    const QString path = StatusNotifierItem::objectPath();
    const auto title = [](const std::string& download) {
        return MenuBarRenderer::render(
            MenuBarContent{DisplayMode::bothDirections, BothDirectionsStyle::separateSpeeds,
                           SingleDirectionArrowStyle::withArrow, download, "2.45 MB/s"});
    };
    const auto pixmapsOf = [](const QVariant& value) {
        return qdbus_cast<StatusNotifierPixmapList>(value.value<QDBusArgument>());
    };
    // Taken by the watcher first: until then the pixmaps are the logo's, also six.
    ASSERT_TRUE(runEventLoopUntil([&] { return !watcher.registered.isEmpty(); }));
    settle();
    item.setTitle(title("1.51 KB/s"), "↓ 1.51 KB/s    ↑ 2.45 MB/s");
    ASSERT_TRUE(runEventLoopUntil([&] {
        return pixmapsOf(property(item.serviceName(), path, sni, QStringLiteral("IconPixmap")))
                   .size() == 6;
    })) << "never painted once the watcher had the item";
    const StatusNotifierPixmapList before =
        pixmapsOf(property(item.serviceName(), path, sni, QStringLiteral("IconPixmap")));

    item.setTitle(title("980 KB/s"), "↓ 980 KB/s    ↑ 2.45 MB/s");
    QDBusMessage get = QDBusMessage::createMethodCall(
        item.serviceName(), path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << sni << QStringLiteral("IconPixmap");
    auto reading = std::async(std::launch::async, [&] { return host->call(get, QDBus::Block); });
    // This thread does not return to its event loop until the answer has come.
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready)
        << "the host waited for the program's own thread";
    const QDBusMessage reply = reading.get();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const StatusNotifierPixmapList after =
        pixmapsOf(reply.arguments().value(0).value<QDBusVariant>().variant());
    ASSERT_EQ(after.size(), 6);
    EXPECT_NE(after.back().data, before.back().data) << "the icon of the title before";
}

#include "StatusNotifierItemTest.moc"
