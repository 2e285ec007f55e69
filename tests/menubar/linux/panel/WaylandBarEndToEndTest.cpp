// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Nimbrel in a Wayland session without X: sway (headless, software rendering) with waybar, whose
// tray module is the status-notifier watcher and host, on the compositor and session bus that
// wayland-bar-end-to-end.sh provides. The bar is read with grim, as a screenshot tool sees it.
// The headless compositor has no pointer that a test could move, so the menu is not clicked
// here; the X panels' test clicks the same menu.
#include "LoopbackFlow.h"
#include "WatcherQueries.h"
#include "support/AsyncTesting.h"

#include <chrono>
#include <signal.h>
#include <utility>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using nimbrel::testing::runEventLoopFor;
using nimbrel::testing::runEventLoopUntil;
using namespace nimbrel::testing::watcher;

namespace {

// Where waybar's configuration puts the tray: the left end of a 28-pixel bar along the top.
const QRect trayArea(0, 0, 120, 28);

QImage grabTray()
{
    static QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("screen.png"));
    QProcess grim;
    grim.start(QStringLiteral("grim"), {file});
    if (!grim.waitForFinished(10000) || grim.exitCode() != 0) {
        return {};
    }
    return QImage(file).copy(trayArea).convertToFormat(QImage::Format_RGB32);
}

int pixelsThatDiffer(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size()) {
        return -1;
    }
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return differ;
}

// A drawn icon has many shades; the bar and the tray's background have a handful.
qsizetype coloursIn(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

TEST(WaylandBarEndToEndTest, TheItemAppearsInTheBarsTrayAndLeavesItOnQuit)
{
    ASSERT_TRUE(runEventLoopUntil([] { return watcherRuns(); }, 20s))
        << "waybar's tray never took the watcher's name";
    // The bar is drawn once it exists; an empty tray is the same picture twice in a row.
    QImage empty;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            const QImage before = std::exchange(empty, grabTray());
            runEventLoopFor(300ms);
            return !empty.isNull() && pixelsThatDiffer(before, empty) == 0;
        },
        20s))
        << "the bar never settled";

    // Started the way the session starts it: no DISPLAY, no platform chosen.
    QProcess nimbrel;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    nimbrel.setProcessEnvironment(environment);
    nimbrel.setProcessChannelMode(QProcess::MergedChannels);
    nimbrel.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
    ASSERT_TRUE(nimbrel.waitForStarted(5000));

    EXPECT_TRUE(runEventLoopUntil([&] { return itemOf(nimbrel.processId()).has_value(); }, 15s))
        << "the item never registered; the watcher has: "
        << registeredItems().join(QStringLiteral(", ")).toStdString()
        << "; Nimbrel wrote: " << nimbrel.readAll().toStdString();
    // An icon, at least 10 by 10 pixels' worth of it, in the tray.
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            const QImage tray = grabTray();
            return pixelsThatDiffer(empty, tray) >= 100 && coloursIn(tray) >= coloursIn(empty) + 8;
        },
        10s))
        << "no icon was drawn in the tray";
    if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_SCREENSHOT"); !file.isEmpty()) {
        grabTray().save(file);
    }

    // The speed is painted into the icon (waybar draws no label): with flows over the loopback
    // interface, which Nimbrel measures here, the tray shows something else at each rate.
    const auto trayAt = [&](std::size_t bytesPerSecond) {
        QImage tray = nimbrel::testing::stillPictureAtRate(bytesPerSecond, grabTray);
        if (const QString file = qEnvironmentVariable("NIMBREL_PANEL_FLOW_SCREENSHOT");
            !file.isEmpty() && bytesPerSecond > 1'000'000) {
            tray.save(file);
        }
        return tray;
    };
    const QImage fast = trayAt(1'500'000);
    const QImage slow = trayAt(200'000);
    EXPECT_GE(pixelsThatDiffer(fast, slow), 20) << "the same icon at 1.5 MB/s and 200 KB/s";

    ASSERT_EQ(::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM), 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return nimbrel.state() == QProcess::NotRunning; }, 10s));
    const std::string output = nimbrel.readAll().toStdString();
    EXPECT_EQ(nimbrel.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(nimbrel.exitCode(), 0) << output;
    EXPECT_TRUE(runEventLoopUntil([&] { return registeredItems().isEmpty(); }, 5s));
    EXPECT_TRUE(runEventLoopUntil([&] { return pixelsThatDiffer(empty, grabTray()) == 0; }, 5s))
        << "the tray still shows something";
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The test reads the screen through grim and needs no window of its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
