// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/linux/LinuxStatusItem.h"

#include "menubar/FakeStatusItem.h"
#include "menubar/linux/StatusNotifierItem.h"
#include "support/AsyncTesting.h"
#include "support/SessionBus.h"

#include <QDBusConnectionInterface>
#include <gtest/gtest.h>

using namespace nimbrel;
using namespace std::chrono_literals;
using nimbrel::testing::FakeStatusItem;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::SessionBus;

namespace {

void runFor(std::chrono::milliseconds time)
{
    runEventLoopUntil([] { return false; }, time);
}

// A panel's watcher comes and goes as a bus name on a connection of its own.
class LinuxStatusItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.address()) {
            GTEST_SKIP() << bus.unavailableReason();
        }
        application = QDBusConnection::connectToBus(address(), QStringLiteral("application"));
        panel = QDBusConnection::connectToBus(address(), QStringLiteral("panel"));
    }

    void TearDown() override
    {
        item.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("application"));
        QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
    }

    QString address() const { return QString::fromStdString(*bus.address()); }

    void makeItem()
    {
        item = std::make_unique<LinuxStatusItem>(
            application, [log = tray] { return std::make_unique<FakeStatusItem>(log); }, 50ms);
    }

    void panelStarts() { ASSERT_TRUE(panel.registerService(watcher)); }
    void panelStops() { ASSERT_TRUE(panel.unregisterService(watcher)); }

    const QString watcher = QString::fromLatin1(StatusNotifierItem::watcherService);
    SessionBus bus;
    QDBusConnection application{QString()};
    QDBusConnection panel{QString()};
    std::shared_ptr<FakeStatusItem::Log> tray = std::make_shared<FakeStatusItem::Log>();
    std::unique_ptr<LinuxStatusItem> item;
};

TEST_F(LinuxStatusItemTest, WithAWatcherThereIsNoTrayIcon)
{
    panelStarts();
    makeItem();
    item->setPresentation(PanelPresentation::speedAsText);
    item->setTitle({}, "↓ 1 KB/s");
    runFor(200ms);
    EXPECT_EQ(tray->created, 0);
    EXPECT_EQ(item->statusNotifierItem()->label(), QStringLiteral("↓ 1 KB/s"));
}

TEST_F(LinuxStatusItemTest, TheTrayStandsInWhileNoWatcherRuns)
{
    makeItem();
    item->setMenu(MenuBarMenuBuilder::buildMenu({}, {}));
    item->setPresentation(PanelPresentation::iconOnly);
    item->setTitle({}, "↓ 1 KB/s");
    item->setToolTip("tip");
    EXPECT_EQ(tray->created, 0) << "the fallback waits before it appears";
    ASSERT_TRUE(runEventLoopUntil([&] { return tray->created == 1; }));
    // It starts with what the item already shows, then follows it.
    EXPECT_EQ(tray->presentation, PanelPresentation::iconOnly);
    EXPECT_EQ(tray->plainText, "↓ 1 KB/s");
    EXPECT_EQ(tray->toolTip, "tip");
    EXPECT_EQ(tray->menu.items.size(), 3U);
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
    runFor(20ms);
    panelStarts();
    runFor(200ms);
    EXPECT_EQ(tray->created, 0);
}

} // namespace
