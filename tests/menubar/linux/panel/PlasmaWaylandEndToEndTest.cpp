// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Nimbrel in a Plasma Wayland session: KWin's compositor with plasmashell, whose system tray is
// the status-notifier host, on the compositor and session bus that plasma-wayland-end-to-end.sh
// provides. KWin shows its output in a window of the test's X server, the monitor here: the
// screen is read off it and the pointer moved there, which KWin takes as its pointer's input.
#include "LoopbackFlow.h"
#include "ScreenDriver.h"
#include "WatcherQueries.h"
#include "support/AsyncTesting.h"

#include <chrono>
#include <optional>
#include <signal.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScreenDriver;
using namespace nimbrel::testing::watcher;

namespace {

// The panel along the bottom: its system tray, short of the clock, which changes, and clear of
// the panel's top edge, where the shadows of menus fall.
QRect trayArea(const QSize& screen)
{
    const int clock = 100;
    return {screen.width() / 2, screen.height() - 40, screen.width() / 2 - clock, 40};
}

QImage grabScreen()
{
    return ScreenDriver::grab(QGuiApplication::primaryScreen()->geometry());
}

// Whether a window whose caption holds `caption` is open, by KWin's own window search (Wayland
// windows are nothing the X server knows of).
bool windowShown(const QString& caption)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/WindowsRunner"),
        QStringLiteral("org.kde.krunner1"), QStringLiteral("Match"));
    call << caption;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    // a(sssida{sv}): id, text, icon, category, relevance, properties.
    const auto matches = reply.arguments().constFirst().value<QDBusArgument>();
    bool shown = false;
    matches.beginArray();
    while (!matches.atEnd()) {
        QString id;
        QString text;
        QString icon;
        int category = 0;
        double relevance = 0;
        QVariantMap properties;
        matches.beginStructure();
        matches >> id >> text >> icon >> category >> relevance >> properties;
        matches.endStructure();
        shown = shown || text.contains(caption);
    }
    matches.endArray();
    return shown;
}

// The screen once `area` of it has rested, or a null image.
QImage restingScreen(const QRect& area, int times = 2)
{
    return ScreenDriver::restingGrab(QGuiApplication::primaryScreen()->geometry(), area, times);
}

QImage restingScreen()
{
    return restingScreen(QGuiApplication::primaryScreen()->geometry());
}

class PlasmaWaylandEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runEventLoopUntil([] { return watcherRuns(); }, 30s))
            << "Plasma's tray never took the watcher's name";
        // Off the panel, so that no highlight or tooltip covers what is there.
        ASSERT_TRUE(ScreenDriver::parkPointer());
        area = trayArea(QGuiApplication::primaryScreen()->size());
        // Taken once: the tray fills in over the first seconds (Plasma 5 adds its keyboard
        // layout's item late), and only a tray that has rested for two seconds is empty.
        if (empty.isNull()) {
            empty = restingScreen(area, 8);
        }
        ASSERT_FALSE(empty.isNull()) << "the tray never came to rest";
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                const QImage now = grabScreen();
                return !now.isNull() && !ScreenDriver::changedWithin(empty, now, area);
            },
            10s))
            << "the tray is not as it was without Nimbrel";
    }

    void TearDown() override
    {
        if (nimbrel.state() != QProcess::NotRunning) {
            nimbrel.kill();
            nimbrel.waitForFinished(5000);
        }
        // The next test starts from an empty tray.
        runEventLoopUntil([] { return registeredItems().isEmpty(); }, 5s);
    }

    // Started the way the session starts it: no platform chosen; where the item landed.
    std::optional<ScreenDriver::Change> start()
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        nimbrel.setProcessEnvironment(environment);
        nimbrel.setProcessChannelMode(QProcess::MergedChannels);
        nimbrel.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
        EXPECT_TRUE(nimbrel.waitForStarted(5000));
        EXPECT_TRUE(runEventLoopUntil([&] { return itemOf(nimbrel.processId()).has_value(); }, 15s))
            << "the item never registered; the watcher has: "
            << registeredItems().join(QStringLiteral(", ")).toStdString()
            << "; Nimbrel wrote: " << nimbrel.readAll().toStdString();
        // Drawn, and at rest: the tray may slide its other items aside first.
        std::optional<ScreenDriver::Change> item;
        runEventLoopUntil(
            [&] { return ScreenDriver::changedWithin(empty, grabScreen(), area).has_value(); },
            15s);
        const QImage shown = restingScreen(area, 4);
        if (!shown.isNull()) {
            item = ScreenDriver::changedWithin(empty, shown, area);
        }
        EXPECT_TRUE(item && item->bounds.width() >= 10 && item->bounds.height() >= 10)
            << "nothing of the item was drawn in the tray";
        return item;
    }

    // Clicks the item and returns where its menu was drawn, above the panel.
    std::optional<QRect> openMenu(const ScreenDriver::Change& item)
    {
        const QImage before = restingScreen();
        const QRect above(0, 0, before.width(), area.top());
        EXPECT_TRUE(ScreenDriver::click(item.centre, 1));
        std::optional<ScreenDriver::Change> menu;
        runEventLoopUntil(
            [&] {
                menu = ScreenDriver::changedWithin(before, grabScreen(), above);
                return menu && menu->bounds.height() >= 60;
            },
            10s);
        if (!menu) {
            ADD_FAILURE() << "no menu opened on a click at (" << item.centre.x() << ", "
                          << item.centre.y() << ")";
            return std::nullopt;
        }
        // Once it has finished drawing (and its shadow): where it rests.
        const QImage open = restingScreen();
        if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_MENU_SCREENSHOT");
            !file.isEmpty()) {
            open.save(file);
        }
        menu = ScreenDriver::changedWithin(before, open, above);
        return menu ? std::optional<QRect>(menu->bounds) : std::nullopt;
    }

    // "Settings...", "Network Activity...", a separator and "Quit Nimbrel", one under the other:
    // the entries' middles fall near these shares of the menu's height.
    static QPoint entryAt(const QRect& menu, double share)
    {
        return {menu.center().x(), menu.top() + static_cast<int>(menu.height() * share)};
    }

    inline static QImage empty;
    QRect area;
    QProcess nimbrel;
};

// The tray draws icons only: the speed painted into Nimbrel's icon is what a user reads, and it
// follows the rate.
TEST_F(PlasmaWaylandEndToEndTest, ThePaintedSpeedFollowsTheRate)
{
    const auto item = start();
    ASSERT_TRUE(item);
    if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_SCREENSHOT"); !file.isEmpty()) {
        restingScreen().save(file);
    }
    const auto trayAt = [&](std::size_t bytesPerSecond) {
        return nimbrel::testing::stillPictureAtRate(
            bytesPerSecond, [&] { return ScreenDriver::grab(area); },
            [&] {
                if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_FLOW_SCREENSHOT");
                    !file.isEmpty() && bytesPerSecond > 1'000'000) {
                    grabScreen().save(file);
                }
            });
    };
    const QImage fast = trayAt(1'500'000);
    const QImage slow = trayAt(200'000);
    ASSERT_FALSE(fast.isNull() || slow.isNull()) << "no screenshot of KWin's output";
    EXPECT_TRUE(ScreenDriver::changedBetween(fast, slow, area))
        << "the same icon at 1.5 MB/s and 200 KB/s";
}

TEST_F(PlasmaWaylandEndToEndTest, SettingsFromTheTraysMenuOpensTheWindow)
{
    const auto item = start();
    ASSERT_TRUE(item);
    ASSERT_FALSE(windowShown(QStringLiteral("Nimbrel Settings")));
    const auto menu = openMenu(*item);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(ScreenDriver::click(entryAt(*menu, 0.18), 1));
    EXPECT_TRUE(
        runEventLoopUntil([] { return windowShown(QStringLiteral("Nimbrel Settings")); }, 10s))
        << "no Settings window after the click";
}

TEST_F(PlasmaWaylandEndToEndTest, QuitFromTheTraysMenuEndsTheProgram)
{
    const auto item = start();
    ASSERT_TRUE(item);
    const auto menu = openMenu(*item);
    ASSERT_TRUE(menu);
    const qint64 pid = nimbrel.processId();
    ASSERT_TRUE(ScreenDriver::click(entryAt(*menu, 0.82), 1));
    ASSERT_TRUE(runEventLoopUntil([&] { return nimbrel.state() == QProcess::NotRunning; }, 10s))
        << "still running 10 s after Quit";
    const std::string output = nimbrel.readAll().toStdString();
    EXPECT_EQ(nimbrel.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(nimbrel.exitCode(), 0) << output;
    EXPECT_TRUE(runEventLoopUntil([&] { return !itemOf(pid).has_value(); }, 5s))
        << "the watcher still lists the item";
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            const QImage now = grabScreen();
            return !now.isNull() && !ScreenDriver::changedWithin(empty, now, area);
        },
        5s))
        << "the tray still shows something";
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The test reads KWin's output through Qt's xcb platform, as the script sets it.
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
