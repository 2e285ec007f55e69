// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Nimbrel's own widgets of the desktop, which show the title as text: its GNOME Shell extension in
// a stock GNOME Shell (no AppIndicator extension), and its Plasma 6 widget in Plasma's panel, on
// X, under the X server, session bus and settings that panel-end-to-end.sh provides for the host
// "gnome-extension" or "kde-widget", and the extension on GNOME Shell's headless Wayland screen
// that gnome-wayland-end-to-end.sh provides: the title in the panel, its place, its menu with the
// pointer, the speed shown once beside the desktop's status-notifier host, and a word to the user
// where nothing shows it.
#include "LoopbackFlow.h"
#include "ScreenDriver.h"
#include "TitleWidgetHosts.h"
#include "WatcherQueries.h"
#include "support/AsyncTesting.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <signal.h>

#include <QColor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using nimbrel::testing::runEventLoopFor;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScreenDriver;
using nimbrel::testing::titleWidgetHost;
using namespace nimbrel::testing::watcher;

namespace {

QRect screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// How many pixels of `image` have about the hue of `colour`, and colour enough to tell (thin
// glyphs are mostly their edges, blended into the panel's grey).
int pixelsOfHue(const QImage& image, QColor colour)
{
    int near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int apart = std::abs(pixel.hsvHue() - colour.hsvHue());
            near += pixel.hsvSaturation() >= 80 && std::min(apart, 360 - apart) <= 12 ? 1 : 0;
        }
    }
    return near;
}

class TitleWidgetEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const QStringList& command : titleWidgetHost().commands) {
            auto* process = new QProcess;
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->setStandardOutputFile(QProcess::nullDevice());
            process->start(command.front(), command.mid(1));
            ASSERT_TRUE(process->waitForStarted(5000)) << command.front().toStdString();
            shell.append(process);
        }
        ASSERT_TRUE(titleWidgetHost().prepare())
            << "the desktop never answered, or took no widget of ours";
    }

    static void TearDownTestSuite()
    {
        for (auto it = shell.rbegin(); it != shell.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000)) {
                (*it)->kill();
                (*it)->waitForFinished(5000);
            }
            delete *it;
        }
        shell.clear();
    }

    void SetUp() override
    {
        for (QProcess* process : std::as_const(shell)) {
            ASSERT_EQ(process->state(), QProcess::Running) << "the desktop ended";
        }
        ASSERT_TRUE(ScreenDriver::parkPointer());
        area = titleWidgetHost().area;
        // Taken once, after the desktop's start-up has drawn everything: the panel with the
        // widget and without Nimbrel, where the widget shows nothing.
        if (empty.isNull()) {
            empty = ScreenDriver::restingGrab(area, 8);
            ASSERT_FALSE(empty.isNull()) << "the panel never came to rest";
        }
        ASSERT_TRUE(
            runEventLoopUntil([&] { return !ScreenDriver::changedSince(empty, area); }, 10s))
            << "the panel is not as it was without Nimbrel";
    }

    void TearDown() override
    {
        if (nimbrel.state() != QProcess::NotRunning) {
            nimbrel.kill();
            nimbrel.waitForFinished(5000);
        }
    }

    // Starts Nimbrel and gives where its title came, once the panel rests with it.
    std::optional<QRect> start()
    {
        nimbrel.setProcessChannelMode(QProcess::MergedChannels);
        nimbrel.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
        EXPECT_TRUE(nimbrel.waitForStarted(5000));
        runEventLoopUntil([&] { return ScreenDriver::changedSince(empty, area).has_value(); }, 15s);
        const QImage shown = ScreenDriver::restingGrab(area, 4);
        const auto title =
            shown.isNull() ? std::nullopt : ScreenDriver::changedBetween(empty, shown, area);
        EXPECT_TRUE(title) << "nothing came in the panel; Nimbrel wrote: "
                           << nimbrel.readAll().toStdString();
        return title ? std::optional(title->bounds) : std::nullopt;
    }

    // The title's rectangle on the screen now, or nothing.
    std::optional<QRect> titleNow() const
    {
        const auto change = ScreenDriver::changedSince(empty, area);
        return change ? std::optional(change->bounds) : std::nullopt;
    }

    std::optional<QRect> openMenu(const QRect& title)
    {
        // Below a top bar, above a panel along the bottom.
        const QRect menuArea =
            titleWidgetHost().menuBelow
                ? QRect(0, area.bottom() + 2, screen().width(), screen().height() / 2)
                : QRect(0, 0, screen().width(), area.top() - 20);
        const auto menu = titleWidgetHost().menuIsWindow
                              ? ScreenDriver::clickForNewWindow(title.center(), 1)
                              : ScreenDriver::clickForNewContent(title.center(), 1, menuArea);
        EXPECT_TRUE(menu) << "no menu opened on a click at (" << title.center().x() << ", "
                          << title.center().y() << ")";
        if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_MENU_SCREENSHOT");
            menu && !file.isEmpty()) {
            ScreenDriver::grab(screen()).save(file);
        }
        return menu;
    }

    // "Settings...", "Network Activity...", a separator and "Quit Nimbrel", one under the other:
    // the entries' middles fall near these shares of the menu's height.
    static QPoint entryAt(const QRect& menu, double share)
    {
        return {menu.center().x(), menu.top() + static_cast<int>(menu.height() * share)};
    }

    inline static QList<QProcess*> shell;
    inline static QImage empty;
    QRect area;
    QProcess nimbrel;
};

// The title, not an icon: as wide as its text, and drawn anew with the rate.
TEST_F(TitleWidgetEndToEndTest, TheTitleShowsAsTextAndFollowsTheRate)
{
    const auto title = start();
    ASSERT_TRUE(title);
    EXPECT_GE(title->width(), 100) << "an icon's width, not a title's";
    const auto panelAt = [&](std::size_t bytesPerSecond) {
        return nimbrel::testing::stillPictureAtRate(
            bytesPerSecond, [&] { return ScreenDriver::grab(area); },
            [&] {
                if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_FLOW_SCREENSHOT");
                    !file.isEmpty() && bytesPerSecond > 1'000'000) {
                    ScreenDriver::grab(screen()).save(file);
                }
            });
    };
    const QImage fast = panelAt(1'500'000);
    const QImage slow = panelAt(250'000);
    ASSERT_FALSE(fast.isNull() || slow.isNull()) << "the panel never came to rest with a flow";
    // The arrows in the direction colours.
    EXPECT_GE(pixelsOfHue(fast, QColor(0x30, 0xB8, 0x6B)), 4) << "no download-green arrow";
    EXPECT_GE(pixelsOfHue(fast, QColor(0x39, 0x88, 0xE8)), 4) << "no upload-blue arrow";
    EXPECT_TRUE(ScreenDriver::changedBetween(fast, slow, area))
        << "the same title at 1.5 MB/s and 250 KB/s";
}

// The title keeps its left edge while the speeds change, their digits and their units.
TEST_F(TitleWidgetEndToEndTest, TheTitleKeepsItsPlaceAsTheSpeedChanges)
{
    ASSERT_TRUE(start());
    std::vector<int> lefts;
    for (const std::size_t rate : {1'500'000u, 40'000u}) {
        nimbrel::testing::LoopbackFlow flow(rate);
        runEventLoopFor(2s);
        for (int shot = 0; shot < 5; ++shot) {
            if (const auto title = titleNow()) {
                lefts.push_back(title->left());
            }
            runEventLoopFor(1100ms);
        }
    }
    ASSERT_EQ(lefts.size(), 10u) << "the title was not on the screen each time";
    const auto [least, most] = std::minmax_element(lefts.begin(), lefts.end());
    EXPECT_LE(*most - *least, 1) << "the left edge moved from " << *least << " to " << *most;
}

TEST_F(TitleWidgetEndToEndTest, SettingsFromTheTitlesMenuOpensTheWindow)
{
    const auto title = start();
    ASSERT_TRUE(title);
    ASSERT_FALSE(ScreenDriver::windowShown(QStringLiteral("Nimbrel Settings")));
    const auto menu = openMenu(*title);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(ScreenDriver::click(entryAt(*menu, 0.18), 1));
    EXPECT_TRUE(runEventLoopUntil(
        [] { return ScreenDriver::windowShown(QStringLiteral("Nimbrel Settings")); }, 10s))
        << "no Settings window after the click";
}

TEST_F(TitleWidgetEndToEndTest, QuitFromTheTitlesMenuEndsTheProgram)
{
    const auto title = start();
    ASSERT_TRUE(title);
    const auto menu = openMenu(*title);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(ScreenDriver::click(entryAt(*menu, 0.82), 1));
    ASSERT_TRUE(runEventLoopUntil([&] { return nimbrel.state() == QProcess::NotRunning; }, 10s))
        << "still running 10 s after Quit";
    const std::string output = nimbrel.readAll().toStdString();
    EXPECT_EQ(nimbrel.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(nimbrel.exitCode(), 0) << output;
    ASSERT_TRUE(ScreenDriver::parkPointer());
    EXPECT_TRUE(runEventLoopUntil([&] { return !titleNow(); }, 10s))
        << "the title stayed in the panel after Nimbrel quit";
}

// With a status-notifier host as well (GNOME's AppIndicator extension, Plasma's system tray),
// the panel shows the speed once: Nimbrel's status item leaves while its own widget shows the
// title, and comes back when the widget is taken away.
TEST_F(TitleWidgetEndToEndTest, BesideAStatusNotifierHostTheSpeedShowsOnce)
{
    ASSERT_TRUE(titleWidgetHost().showStatusNotifierHost(true));
    ASSERT_TRUE(runEventLoopUntil([] { return watcherRuns(); }, 10s))
        << "no status-notifier watcher took its name";
    ASSERT_TRUE(start());
    const qint64 pid = nimbrel.processId();
    runEventLoopFor(3s);
    EXPECT_FALSE(itemOf(pid)) << "the status item is listed beside the title: "
                              << registeredItems().join(QStringLiteral(", ")).toStdString()
                              << "; Nimbrel wrote: " << nimbrel.readAll().toStdString();

    ASSERT_TRUE(titleWidgetHost().showWidget(false));
    EXPECT_TRUE(runEventLoopUntil([&] { return itemOf(pid).has_value(); }, 10s))
        << "the status item did not come back when the widget was taken away";
    // As a user would, some time later: the host has set the item up by then.
    runEventLoopFor(3s);
    ASSERT_TRUE(titleWidgetHost().showWidget(true));
    EXPECT_TRUE(runEventLoopUntil([&] { return !itemOf(pid).has_value(); }, 10s))
        << "the status item stayed when the widget came back: "
        << registeredItems().join(QStringLiteral(", ")).toStdString()
        << "; Nimbrel wrote: " << nimbrel.readAll().toStdString();

    nimbrel.terminate();
    EXPECT_TRUE(runEventLoopUntil([&] { return nimbrel.state() == QProcess::NotRunning; }, 10s));
    EXPECT_TRUE(titleWidgetHost().showStatusNotifierHost(false));
}

// Run from a build folder, `nimbrel --install-panel-widget` puts the build's widget among the
// user's and turns it on, as the user agreed: the title then shows.
TEST_F(TitleWidgetEndToEndTest, InstallingFromTheBuildShowsTheTitle)
{
    ASSERT_TRUE(titleWidgetHost().showWidget(false));
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_TRUE(QDir(data + QStringLiteral("/gnome-shell/extensions")).removeRecursively());
    ASSERT_TRUE(QDir(data + QStringLiteral("/plasma/plasmoids")).removeRecursively());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(qEnvironmentVariable("NIMBREL_PROGRAM"),
                  {QStringLiteral("--install-panel-widget")});
    ASSERT_TRUE(runEventLoopUntil([&] { return install.state() == QProcess::NotRunning; }, 30s));
    const std::string said = install.readAll().toStdString();
    EXPECT_EQ(install.exitCode(), 0) << said;
    EXPECT_NE(said.find("Installed Nimbrel's widget in " + data.toStdString()), std::string::npos)
        << said;
    const auto title = start();
    ASSERT_TRUE(title) << "no title after installing; the installer said: " << said;
    EXPECT_GE(title->width(), 100);
}

// Installed (its D-Bus service known to the session bus), Nimbrel is started by the extension
// as the extension comes on; the extension follows it when it ends and starts again.
TEST_F(TitleWidgetEndToEndTest, TheExtensionStartsAnInstalledNimbrelAndFollowsIt)
{
    if (qEnvironmentVariable("NIMBREL_PANEL_HOST") == QStringLiteral("kde-widget")) {
        GTEST_SKIP() << "Plasma starts Nimbrel from its autostart entry, not from the widget";
    }
    const QString services =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/dbus-1/services");
    ASSERT_TRUE(QDir().mkpath(services));
    QFile service(services + QStringLiteral("/com.quorvane.Nimbrel.service"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=com.quorvane.Nimbrel\nExec=" +
                  qEnvironmentVariable("NIMBREL_PROGRAM").toUtf8() + "\n");
    service.close();
    ASSERT_TRUE(titleWidgetHost().showWidget(false));
    ASSERT_TRUE(titleWidgetHost().showWidget(true));
    EXPECT_TRUE(runEventLoopUntil([&] { return titleNow().has_value(); }, 20s))
        << "no title: the extension did not start Nimbrel";
    ASSERT_TRUE(service.remove());
    // Ended as by a crash, the one the bus started (not the test's child), then started again.
    const uint pid = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("com.quorvane.Nimbrel"));
    ASSERT_NE(pid, 0u);
    ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(runEventLoopUntil([&] { return !titleNow(); }, 10s))
        << "the title stayed after Nimbrel ended";
    EXPECT_TRUE(start()) << "the title did not come back with Nimbrel";
}

// Stock GNOME Shell with Nimbrel's extension off shows no status icons. GNOME Shell, the
// notification server here, is told once in the login, with the action that turns the extension
// on, and the settings window opens at the first start, with the steps at its top.
TEST_F(TitleWidgetEndToEndTest, WhereNothingShowsTheSpeedTheUserIsToldOnce)
{
    if (qEnvironmentVariable("NIMBREL_PANEL_HOST") == QStringLiteral("kde-widget")) {
        GTEST_SKIP() << "Plasma's system tray shows the status item wherever the widget is not";
    }
    ASSERT_TRUE(titleWidgetHost().showWidget(false));
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--session"),
                   // To the server's name: GNOME Shell 48 passes each on within itself, to
                   // a connection of its own.
                   QStringLiteral("type='method_call',destination='org.freedesktop.Notifications',"
                                  "interface='org.freedesktop.Notifications',member='Notify'")});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    QByteArray seen;
    const auto told = [&] {
        seen += monitor.readAllStandardOutput();
        return seen.count("Nimbrel is running, but this desktop shows no status icons.");
    };
    nimbrel.setProcessChannelMode(QProcess::MergedChannels);
    nimbrel.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
    ASSERT_TRUE(runEventLoopUntil([&] { return told() > 0; }, 30s))
        << "no notification; Nimbrel wrote: " << nimbrel.readAll().toStdString();
    EXPECT_GT(seen.count("Show in the top bar"), 0) << seen.toStdString();
    EXPECT_TRUE(runEventLoopUntil(
        [] { return ScreenDriver::windowShown(QStringLiteral("Nimbrel Settings")); }, 10s))
        << "the first start on such a desktop opened no settings window";
    if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_NOTICE_SCREENSHOT");
        !file.isEmpty()) {
        // Where GNOME Shell lists its notifications: the menu under the clock (its banners come
        // one at a time, and the shell's own may stand in front).
        const QRect belowTheBar(0, 32, screen().width(), screen().height() - 32);
        ScreenDriver::clickForNewContent({screen().width() / 2, 15}, 1, belowTheBar);
        runEventLoopFor(1s);
        ScreenDriver::grab(screen()).save(file);
        ScreenDriver::pressEscape();
    }
    runEventLoopFor(3s);
    EXPECT_EQ(told(), 1) << seen.toStdString();

    // Started again in the same login: nothing more.
    nimbrel.terminate();
    ASSERT_TRUE(runEventLoopUntil([&] { return nimbrel.state() == QProcess::NotRunning; }, 10s));
    nimbrel.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
    ASSERT_TRUE(nimbrel.waitForStarted(5000));
    runEventLoopFor(15s);
    EXPECT_EQ(told(), 1) << "told again in the same login";
    EXPECT_FALSE(ScreenDriver::windowShown(QStringLiteral("Nimbrel Settings")))
        << "the settings window opened again";
    monitor.kill();
    monitor.waitForFinished();
    EXPECT_TRUE(titleWidgetHost().showWidget(true));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The test reads the screen through Qt's xcb platform, as the script sets it, or on GNOME
    // Shell's headless screen through the shell, connected as its Wayland client.
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
