// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Nimbrel's own GNOME Shell extension in a stock GNOME Shell (no AppIndicator extension) on X,
// under the X server, session bus and settings that panel-end-to-end.sh provides for the host
// "gnome-extension": the title as text in the top bar, its place, its menu with the pointer.
#include "LoopbackFlow.h"
#include "ScreenDriver.h"
#include "WatcherQueries.h"
#include "support/AsyncTesting.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <signal.h>

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using nimbrel::testing::runEventLoopFor;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScreenDriver;
using namespace nimbrel::testing::watcher;

namespace {

QRect screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The right of the top bar, where extensions add their items: clear of the clock in the middle,
// short of the system menu.
QRect topBarArea()
{
    return {screen().width() * 3 / 5, 0, screen().width() * 2 / 5 - 44, 30};
}

// How many pixels of `image` are within a few steps of `colour` in each channel.
int pixelsNear(const QImage& image, QColor colour)
{
    int near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            near += std::abs(pixel.red() - colour.red()) <= 8 &&
                            std::abs(pixel.green() - colour.green()) <= 8 &&
                            std::abs(pixel.blue() - colour.blue()) <= 8
                        ? 1
                        : 0;
        }
    }
    return near;
}

// Turns an extension on or off, as the Extensions application does.
bool setExtension(const QString& uuid, bool enabled)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"),
        enabled ? QStringLiteral("EnableExtension") : QStringLiteral("DisableExtension"));
    call << uuid;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

const QString ownExtension = QStringLiteral("nimbrel@quorvane.com");
const QString appIndicatorExtension = QStringLiteral("ubuntu-appindicators@ubuntu.com");

class GnomeExtensionEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shell = new QProcess;
        shell->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        shell->setStandardOutputFile(QProcess::nullDevice());
        shell->start(QStringLiteral("gnome-shell"), {QStringLiteral("--x11")});
        ASSERT_TRUE(shell->waitForStarted(5000));
    }

    static void TearDownTestSuite()
    {
        shell->terminate();
        if (!shell->waitForFinished(5000)) {
            shell->kill();
            shell->waitForFinished(5000);
        }
        delete shell;
        shell = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(shell->state(), QProcess::Running) << "GNOME Shell ended";
        ASSERT_TRUE(ScreenDriver::parkPointer());
        area = topBarArea();
        // Taken once, after the shell's start-up has drawn everything: the bar without Nimbrel.
        if (empty.isNull()) {
            empty = ScreenDriver::restingGrab(area, 8);
            ASSERT_FALSE(empty.isNull()) << "the top bar never came to rest";
        }
        ASSERT_TRUE(
            runEventLoopUntil([&] { return !ScreenDriver::changedSince(empty, area); }, 10s))
            << "the top bar is not as it was without Nimbrel";
    }

    void TearDown() override
    {
        if (nimbrel.state() != QProcess::NotRunning) {
            nimbrel.kill();
            nimbrel.waitForFinished(5000);
        }
    }

    // Starts Nimbrel and gives where its title came, once the bar rests with it.
    std::optional<QRect> start()
    {
        nimbrel.setProcessChannelMode(QProcess::MergedChannels);
        nimbrel.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
        EXPECT_TRUE(nimbrel.waitForStarted(5000));
        runEventLoopUntil([&] { return ScreenDriver::changedSince(empty, area).has_value(); }, 15s);
        const QImage shown = ScreenDriver::restingGrab(area, 4);
        const auto title =
            shown.isNull() ? std::nullopt : ScreenDriver::changedBetween(empty, shown, area);
        EXPECT_TRUE(title) << "nothing came in the top bar; Nimbrel wrote: "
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
        const QRect below(0, area.bottom() + 2, screen().width(), screen().height() / 2);
        const auto menu = ScreenDriver::clickForNewContent(title.center(), 1, below);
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

    inline static QProcess* shell = nullptr;
    inline static QImage empty;
    QRect area;
    QProcess nimbrel;
};

// The title, not an icon: as wide as its text, and drawn anew with the rate.
TEST_F(GnomeExtensionEndToEndTest, TheTitleShowsAsTextAndFollowsTheRate)
{
    const auto title = start();
    ASSERT_TRUE(title);
    EXPECT_GE(title->width(), 100) << "an icon's width, not a title's";
    const auto barAt = [&](std::size_t bytesPerSecond) {
        return nimbrel::testing::stillPictureAtRate(
            bytesPerSecond, [&] { return ScreenDriver::grab(area); },
            [&] {
                if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_FLOW_SCREENSHOT");
                    !file.isEmpty() && bytesPerSecond > 1'000'000) {
                    ScreenDriver::grab(screen()).save(file);
                }
            });
    };
    const QImage fast = barAt(1'500'000);
    const QImage slow = barAt(250'000);
    ASSERT_FALSE(fast.isNull() || slow.isNull()) << "the bar never came to rest with a flow";
    // The arrows in the direction colours.
    EXPECT_GE(pixelsNear(fast, QColor(0x30, 0xB8, 0x6B)), 4) << "no download-green arrow";
    EXPECT_GE(pixelsNear(fast, QColor(0x39, 0x88, 0xE8)), 4) << "no upload-blue arrow";
    EXPECT_TRUE(ScreenDriver::changedBetween(fast, slow, area))
        << "the same title at 1.5 MB/s and 250 KB/s";
}

// The title keeps its left edge while the speeds change, their digits and their units.
TEST_F(GnomeExtensionEndToEndTest, TheTitleKeepsItsPlaceAsTheSpeedChanges)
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

TEST_F(GnomeExtensionEndToEndTest, SettingsFromTheTitlesMenuOpensTheWindow)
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

TEST_F(GnomeExtensionEndToEndTest, QuitFromTheTitlesMenuEndsTheProgram)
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
        << "the title stayed in the bar after Nimbrel quit";
}

// With the AppIndicator extension on as well, the bar shows the speed once: Nimbrel's status
// item leaves while its own extension shows the title, and comes back when that is turned off.
TEST_F(GnomeExtensionEndToEndTest, WithTheAppIndicatorExtensionTooTheSpeedShowsOnce)
{
    ASSERT_TRUE(setExtension(appIndicatorExtension, true));
    ASSERT_TRUE(runEventLoopUntil([] { return watcherRuns(); }, 10s))
        << "the AppIndicator extension never took the watcher's name";
    ASSERT_TRUE(start());
    const qint64 pid = nimbrel.processId();
    runEventLoopFor(3s);
    EXPECT_FALSE(itemOf(pid)) << "the status item is listed beside the title: "
                              << registeredItems().join(QStringLiteral(", ")).toStdString()
                              << "; Nimbrel wrote: " << nimbrel.readAll().toStdString();

    ASSERT_TRUE(setExtension(ownExtension, false));
    EXPECT_TRUE(runEventLoopUntil([&] { return itemOf(pid).has_value(); }, 10s))
        << "the status item did not come back when the extension was turned off";
    // As a user would, some time later: the host has set the item up by then.
    runEventLoopFor(3s);
    ASSERT_TRUE(setExtension(ownExtension, true));
    EXPECT_TRUE(runEventLoopUntil([&] { return !itemOf(pid).has_value(); }, 10s))
        << "the status item stayed when the extension came back: "
        << registeredItems().join(QStringLiteral(", ")).toStdString()
        << "; Nimbrel wrote: " << nimbrel.readAll().toStdString();

    nimbrel.terminate();
    EXPECT_TRUE(runEventLoopUntil([&] { return nimbrel.state() == QProcess::NotRunning; }, 10s));
    EXPECT_TRUE(setExtension(appIndicatorExtension, false));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The test reads the screen through Qt's xcb platform, as the script sets it.
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
