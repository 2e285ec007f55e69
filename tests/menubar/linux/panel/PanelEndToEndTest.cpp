// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Nimbrel on a real panel, used as its user uses it: the item found on the screen, its menu
// opened and its entries chosen with the pointer (xdotool), on the X server and session bus that
// panel-end-to-end.sh provides. NIMBREL_PANEL_HOST names the host:
//   xfce       xfce4-panel with its indicator plugin, the Ayatana indicator service as the
//              watcher;
//   xfce-tray  xfce4-panel with its own status tray plugin, which is the watcher and draws
//              icons only;
//   mate       mate-panel with the indicator applet, on the Ayatana watcher;
//   gnome      GNOME Shell on X with the AppIndicator extension, which is the watcher;
//   kde        KDE Plasma's shell, with kded as the watcher (Plasma 5's kded5, or Plasma 6's
//              kded6 with its watcher module loaded); its tray draws icons only;
//   cinnamon   Cinnamon on X with its XApp status applet, to which Nimbrel shows itself as an
//              XApp status icon, with its label;
//   lxqt       LXQt's panel with Debian's default configuration; its status-notifier plugin is
//              the watcher, draws icons only and loads them by name;
//   budgie     Budgie's panel with its indicator applet, on the Ayatana watcher, and its XEmbed
//              tray beside it, which must stay empty;
//   budgie-tray  Budgie's panel with its XEmbed tray and no indicator applet, while the Ayatana
//              service runs as the watcher (as it does in a session where an applet is
//              installed): no applet takes the item, and Nimbrel paints it into the tray;
//   i3bar      i3 with its bar, whose XEmbed tray gives small square slots (17 px here), into
//              which Nimbrel paints its own icon;
//   trayer     a plain XEmbed system tray and no watcher, so Nimbrel shows its tray-icon
//              fallback.
// Each test starts the program and ends it one of the ways a user or the desktop would.
#include "DesktopControls.h"
#include "LoopbackFlow.h"
#include "ScreenDriver.h"
#include "WatcherQueries.h"
#include "support/AsyncTesting.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <signal.h>
#include <utility>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using nimbrel::testing::runEventLoopFor;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScreenDriver;
using namespace nimbrel::testing::watcher;

namespace {

struct Host {
    // The host's own processes, started in this order.
    QList<QStringList> commands{};
    // The window the item sits in; where that window holds more than the status items (GNOME
    // Shell's top bar, Plasma's panel with its clock), `area` says where on the screen they go.
    QString windowName{};
    QRect area{};
    bool hasWatcher = true;
    // Whether the host shows XApp status icons (org.x.StatusIcon), which Nimbrel then is.
    bool showsXAppIcons = false;
    // Whether the host is a plain XEmbed tray, into which Nimbrel paints its own icon.
    bool isXEmbedTray = false;
    // Whether the host draws the item's label beside its icon.
    bool drawsLabel = true;
    // The pointer button that opens the item's menu.
    int menuButton = 1;
    // Whether the menu is a window of its own, or drawn by the shell.
    bool menuIsWindow = true;
    // Whether the host must log no critical warnings once Nimbrel has started (GTK's about the
    // menu's shortcuts, among them).
    bool logsNoCriticals = false;
    // Whether the host tints symbolic icons to its text colour, and so shows Nimbrel's
    // monochrome icon: nothing of the item is in colour.
    bool tintsIcons = false;
    // A module of Plasma 6's kded to load once it runs: the watcher, which a Plasma session's
    // start-up asks for and a bare kded6 does not load.
    QString kdedModule{};
    // How much longer than a host's first look the item takes to appear: the time Nimbrel gives
    // a watcher's applets to take it before the tray stands in.
    std::chrono::seconds itemDelay{0};
};

Host host()
{
    const QString name = qEnvironmentVariable("NIMBREL_PANEL_HOST", QStringLiteral("xfce"));
    const QString indicatorService = qEnvironmentVariable("NIMBREL_INDICATOR_SERVICE");
    const QStringList xfcePanel{QStringLiteral("xfce4-panel"),
                                QStringLiteral("--disable-wm-check")};
    if (name == QStringLiteral("xfce-tray")) {
        // The status tray plugin is its own watcher.
        return {.commands = {xfcePanel},
                .windowName = QStringLiteral("xfce4-panel"),
                .drawsLabel = false};
    }
    if (name == QStringLiteral("mate")) {
        return {.commands = {{indicatorService}, {QStringLiteral("mate-panel")}},
                .windowName = QStringLiteral("Top Panel")};
    }
    if (name == QStringLiteral("gnome")) {
        // The right of the top bar, where the extension adds items, short of the system menu.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {.commands = {{QStringLiteral("gnome-shell"), QStringLiteral("--x11")}},
                .area = QRect(screen.width() * 3 / 5, 0, screen.width() * 2 / 5 - 44, 30),
                .menuIsWindow = false,
                .tintsIcons = true};
    }
    if (name == QStringLiteral("kde")) {
        // The panel along the bottom: its system tray, short of the clock, which changes.
        // Plasma 6 names its panel's window after its program, and its clock is narrower; the
        // wrapper script tells the version, as a Plasma session does.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const bool plasma6 = qEnvironmentVariable("KDE_SESSION_VERSION") == QStringLiteral("6");
        const int clock = plasma6 ? 100 : 180;
        return {.commands = {{plasma6 ? QStringLiteral("kded6") : QStringLiteral("kded5")},
                             {QStringLiteral("plasmashell"), QStringLiteral("--no-respawn")}},
                .windowName = plasma6 ? QStringLiteral("plasmashell") : QStringLiteral("Plasma"),
                // Clear of the panel's top edge, where the shadows of tooltips and menus fall.
                .area =
                    QRect(screen.width() / 2, screen.height() - 40, screen.width() / 2 - clock, 40),
                .drawsLabel = false,
                .kdedModule = plasma6 ? QStringLiteral("statusnotifierwatcher") : QString()};
    }
    if (name == QStringLiteral("cinnamon")) {
        // Cinnamon's panel along the bottom, with its XApp status applet: right of the middle,
        // short of the printer, network and clock applets at its end.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {.commands = {{QStringLiteral("cinnamon"), QStringLiteral("--replace")}},
                .area =
                    QRect(screen.width() / 2, screen.height() - 40, screen.width() / 2 - 110, 40),
                .hasWatcher = false,
                .showsXAppIcons = true};
    }
    if (name == QStringLiteral("lxqt")) {
        // Debian's default panel along the bottom: its status-notifier plugin, which is the
        // watcher and loads icons by name alone, short of the clock.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {.commands = {{QStringLiteral("lxqt-panel")}},
                .windowName = QStringLiteral("LXQt Panel"),
                .area =
                    QRect(screen.width() / 2, screen.height() - 32, screen.width() / 2 - 160, 32),
                .drawsLabel = false};
    }
    if (name == QStringLiteral("budgie")) {
        // The panel along the bottom, whose applets are the indicators and the tray.
        return {.commands = {{indicatorService}, {QStringLiteral("budgie-panel")}},
                .windowName = QStringLiteral("budgie-panel"),
                .logsNoCriticals = true};
    }
    if (name == QStringLiteral("budgie-tray")) {
        return {.commands = {{indicatorService}, {QStringLiteral("budgie-panel")}},
                .windowName = QStringLiteral("budgie-panel"),
                .isXEmbedTray = true,
                .drawsLabel = false,
                .logsNoCriticals = true,
                .itemDelay = 10s};
    }
    if (name == QStringLiteral("i3bar")) {
        // The bar's right half, where its tray is; i3 frames the bar in a window of its own,
        // under a name that changes with each start.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {.commands = {{QStringLiteral("i3")}},
                .area = QRect(screen.width() / 2, 0, screen.width() / 2, 24),
                .hasWatcher = false,
                .isXEmbedTray = true,
                .drawsLabel = false};
    }
    if (name == QStringLiteral("trayer")) {
        return {
            .commands = {{QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"),
                          QStringLiteral("--align"), QStringLiteral("left"),
                          QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                          QStringLiteral("--width"), QStringLiteral("200"),
                          QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                          QStringLiteral("--height"), QStringLiteral("24"),
                          QStringLiteral("--SetDockType"), QStringLiteral("false")}},
            .windowName = QStringLiteral("panel"),
            .hasWatcher = false,
            .isXEmbedTray = true,
            .drawsLabel = false};
    }
    return {.commands = {{indicatorService}, xfcePanel},
            .windowName = QStringLiteral("xfce4-panel")};
}

std::string windowsShown()
{
    QStringList shown;
    for (const auto& window : ScreenDriver::viewableWindows()) {
        shown.append(QStringLiteral("%1 \"%2\" %3x%4+%5+%6")
                         .arg(window.id, window.name)
                         .arg(window.rect.width())
                         .arg(window.rect.height())
                         .arg(window.rect.x())
                         .arg(window.rect.y()));
    }
    return "windows shown: " + shown.join(QStringLiteral("; ")).toStdString();
}

// Looks every quarter of a second until `look` gives the same value `times` times in a row.
template <typename Look>
auto restsFor(int times, Look look, std::chrono::milliseconds timeout) -> decltype(look())
{
    decltype(look()) last;
    int same = 0;
    runEventLoopUntil(
        [&] {
            auto now = look();
            same = now && now == last ? same + 1 : 0;
            last = std::move(now);
            if (same + 1 >= times) {
                return true;
            }
            runEventLoopFor(250ms);
            return false;
        },
        timeout);
    return same + 1 >= times ? last : decltype(look()){};
}

bool finishedWithin(QProcess& process, std::chrono::milliseconds timeout)
{
    return runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, timeout);
}

class PanelEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const QStringList& command : host().commands) {
            auto* process = new QProcess;
            // What the host logs is kept, and passed on for a look after a failure.
            process->setStandardOutputFile(QProcess::nullDevice());
            QObject::connect(process, &QProcess::readyReadStandardError, process, [process] {
                const QByteArray logged = process->readAllStandardError();
                hostLog += logged;
                std::cerr << logged.toStdString();
            });
            process->start(command.front(), command.mid(1));
            ASSERT_TRUE(process->waitForStarted(5000)) << command.front().toStdString();
            hostProcesses.append(process);
        }
        if (const QString module = host().kdedModule; !module.isEmpty()) {
            ASSERT_TRUE(nimbrel::testing::desktop::loadKdedModule(module))
                << "kded6 never loaded " << module.toStdString();
        }
    }

    static void TearDownTestSuite()
    {
        for (auto it = hostProcesses.rbegin(); it != hostProcesses.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000)) {
                (*it)->kill();
                (*it)->waitForFinished(5000);
            }
            delete *it;
        }
        hostProcesses.clear();
    }

    void SetUp() override
    {
        if (host().hasWatcher) {
            ASSERT_TRUE(runEventLoopUntil([] { return watcherRuns(); }, 20s))
                << "no watcher ever took its name on the bus";
        }
        for (QProcess* process : hostProcesses) {
            ASSERT_EQ(process->state(), QProcess::Running) << "a host process ended";
        }
        ASSERT_TRUE(ScreenDriver::parkPointer());
        ASSERT_TRUE(runEventLoopUntil([&] { return findStrip(); }, 20s))
            << "the host's window \"" << host().windowName.toStdString()
            << "\" never came to rest on the screen; " << windowsShown();
        if (emptyStrip.isNull()) {
            ASSERT_TRUE(takeEmptyStrip()) << "the host never came to rest";
        }
        // The previous test's item is gone from the screen before this one starts.
        if (!runEventLoopUntil([&] { return !itemOnScreen(); }, 10s)) {
            // GNOME Shell has now and then kept something changed in its top bar after an item
            // went (not reproduced outside CI). Once the watcher lists nothing, what the host
            // shows now is its empty state; the pictures stay for a look.
            ASSERT_TRUE(!host().hasWatcher || registeredItems().isEmpty())
                << "the watcher still lists "
                << registeredItems().join(QStringLiteral(", ")).toStdString();
            std::cerr << "note: the host's window changed while empty: " << describeChange()
                      << "; taking it as the empty state\n";
            ASSERT_TRUE(takeEmptyStrip()) << "the host never came to rest";
        }

        hostLogBefore = hostLog.size();
        nimbrel.setProcessChannelMode(QProcess::MergedChannels);
        nimbrel.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
        ASSERT_TRUE(nimbrel.waitForStarted(5000));
        if (host().hasWatcher) {
            ASSERT_TRUE(
                runEventLoopUntil([&] { return itemOf(nimbrel.processId()).has_value(); }, 10s))
                << "the item never registered; the watcher has: "
                << registeredItems().join(QStringLiteral(", ")).toStdString();
            const QString entry = *itemOf(nimbrel.processId());
            static const QRegularExpression busNameEnd(QStringLiteral("[@/]"));
            service = entry.left(entry.indexOf(busNameEnd));
            itemPath = entry.mid(entry.indexOf(QLatin1Char('/')));
        }
        // Hosts fade new items in and lay them out in steps: the item counts once it has stayed
        // in place for a second.
        ASSERT_TRUE(restsFor(
            4, [&] { return itemOnScreen(); }, 15s + host().itemDelay))
            << "the item never appeared in the host's window at (" << strip.x() << ", " << strip.y()
            << "); " << windowsShown();
        if (host().drawsLabel && host().hasWatcher) {
            // The label comes once the watcher lists the item, on an idle link too (GNOME's
            // extension shows none until told of one), and the host lays the item out again
            // (Xfce's plugin closes an open menu as it does): the item counts once it rests with
            // its label, as a user sees it a second or two after the start.
            ASSERT_TRUE(runEventLoopUntil([&] { return !label().isEmpty(); }, 10s))
                << "the item was given no label";
            ASSERT_TRUE(restsFor(
                4, [&] { return itemOnScreen(); }, 15s))
                << "the item never came to rest with its label; " << windowsShown();
        }
    }

    void TearDown() override
    {
        if (nimbrel.state() != QProcess::NotRunning) {
            nimbrel.kill();
            nimbrel.waitForFinished(5000);
        }
    }

    // Where the item goes: the host's window once it rests on the screen (panels slide in from
    // off it), or the host's area of the screen.
    bool findStrip()
    {
        if (host().windowName.isEmpty()) {
            strip = host().area;
            return true;
        }
        const QRect before = window;
        runEventLoopFor(300ms);
        const auto found = ScreenDriver::widestWindowNamed(host().windowName);
        window = found ? found->rect : QRect();
        strip = host().area.isValid() ? host().area : window;
        return window.isValid() && window == before &&
               QGuiApplication::primaryScreen()->geometry().contains(window);
    }

    // What the host shows without Nimbrel, once it has not changed for two seconds: some load
    // their own tray icons a while after they appear.
    bool takeEmptyStrip()
    {
        const auto empty = restsFor(
            8, [&] { return std::optional(ScreenDriver::grab(strip)); }, 40s);
        if (empty) {
            emptyStrip = *empty;
        }
        return empty.has_value();
    }

    // Whatever differs from the host without Nimbrel.
    std::optional<ScreenDriver::Change> itemOnScreen() const
    {
        return ScreenDriver::changedSince(emptyStrip, strip);
    }

    // Where the strip differs from the empty one; both pictures are kept in the working
    // directory, to be looked at after a failure.
    std::string describeChange() const
    {
        const auto change = itemOnScreen();
        emptyStrip.save(QStringLiteral("strip-empty.png"));
        ScreenDriver::grab(strip).save(QStringLiteral("strip-now.png"));
        if (!change) {
            return "nothing changed";
        }
        return QStringLiteral("changed in %1x%2+%3+%4 (pictures: strip-empty.png, strip-now.png)")
            .arg(change->bounds.width())
            .arg(change->bounds.height())
            .arg(change->bounds.x())
            .arg(change->bounds.y())
            .toStdString();
    }

    // Opens the item's menu with the pointer, as its user would, and gives the menu's rectangle.
    std::optional<QRect> openMenu()
    {
        const auto item = itemOnScreen();
        if (!item) {
            ADD_FAILURE() << "the item is not on the screen";
            return std::nullopt;
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        auto menu =
            host().menuIsWindow
                ? ScreenDriver::clickForNewWindow(item->centre, host().menuButton)
                : ScreenDriver::clickForNewContent(item->centre, host().menuButton,
                                                   screen.adjusted(0, strip.bottom() + 2, 0, 0));
        if (!menu) {
            ADD_FAILURE() << "no menu opened on a click at (" << item->centre.x() << ", "
                          << item->centre.y() << "); " << windowsShown();
        }
        return menu;
    }

    // The menu is "Settings...", "Network Activity...", a separator and "Quit Nimbrel", one under
    // the other: with each host's padding, the entries' middles fall near these shares of its
    // height.
    static QPoint entryAt(const QRect& menu, double share)
    {
        return {menu.center().x(), menu.top() + static_cast<int>(menu.height() * share)};
    }
    static QPoint settingsEntry(const QRect& menu) { return entryAt(menu, 0.18); }
    static QPoint activityEntry(const QRect& menu) { return entryAt(menu, 0.45); }
    static QPoint quitEntry(const QRect& menu) { return entryAt(menu, 0.82); }

    // Ends cleanly: exit status 0 within 10 s, the item gone from the watcher, and nothing on the
    // output that tells of threads torn down while running or of a sanitizer's findings.
    void expectCleanExit()
    {
        const qint64 pid = nimbrel.processId();
        ASSERT_TRUE(finishedWithin(nimbrel, 10s)) << "still running after 10 s";
        const QString output = QString::fromLocal8Bit(nimbrel.readAll());
        EXPECT_EQ(nimbrel.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(nimbrel.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("QThread: Destroyed"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("Sanitizer"))) << output.toStdString();
        if (host().hasWatcher) {
            EXPECT_TRUE(runEventLoopUntil([&] { return !itemOf(pid).has_value(); }, 5s))
                << "the watcher still lists the item";
        }
    }

    // Gives the host `settle` to draw what changed, then keeps what it shows.
    // The text label as the host reads it, from the XApp status icon or the status-notifier
    // item; empty for a tray icon.
    QString label() const
    {
        if (host().showsXAppIcons) {
            return property(QStringLiteral("org.x.StatusIcon.nimbrel_%1").arg(nimbrel.processId()),
                            QStringLiteral("/org/x/StatusIcon/Icon"),
                            QStringLiteral("org.x.StatusIcon"), QStringLiteral("Label"))
                .toString();
        }
        if (host().hasWatcher) {
            return property(service, itemPath, itemInterface, QStringLiteral("XAyatanaLabel"))
                .toString();
        }
        return {};
    }

    void keepScreenshot(const char* variable, std::chrono::milliseconds settle = 3s)
    {
        const QString file = qEnvironmentVariable(variable);
        if (!file.isEmpty()) {
            runEventLoopFor(settle);
            EXPECT_TRUE(
                ScreenDriver::grab(QGuiApplication::primaryScreen()->geometry()).save(file));
        }
    }

    // The host's log lines since Nimbrel started that tell of a critical fault.
    static QStringList criticalsSinceStart()
    {
        QStringList criticals;
        for (const QString& line :
             QString::fromUtf8(hostLog.mid(hostLogBefore)).split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("CRITICAL"))) {
                criticals.append(line);
            }
        }
        return criticals;
    }

    inline static QList<QProcess*> hostProcesses;
    inline static QByteArray hostLog;
    inline static qsizetype hostLogBefore = 0;
    inline static QImage emptyStrip;
    QRect window;
    QRect strip;
    QProcess nimbrel;
    QString service;
    QString itemPath;
};

TEST_F(PanelEndToEndTest, ShowsTheTitleAndItsMenu)
{
    if (host().drawsLabel) {
        // The label: both directions with their units, four spaces apart, each speed led by
        // figure spaces to the widest one's length.
        const QString label = this->label();
        static const QRegularExpression titleForm(
            QStringLiteral("^↓ \u2008?\u2007*[0-9]+(\\.[0-9]{1,2})? [KMGT]B/s {4}↑ "
                           "\u2008?\u2007*[0-9]+(\\.[0-9]{1,2})? "
                           "[KMGT]B/s$"));
        EXPECT_TRUE(titleForm.match(label).hasMatch()) << label.toStdString();
        EXPECT_EQ(label.size(), QStringLiteral("↓ 888.88 MB/s    ↑ 888.88 MB/s").size());
    } else if (host().hasWatcher && !host().isXEmbedTray) {
        // The speed is painted into the icon instead.
        EXPECT_TRUE(property(service, itemPath, itemInterface, QStringLiteral("XAyatanaLabel"))
                        .toString()
                        .isEmpty());
    }
    if (host().drawsLabel) {
        // The label takes room beside the icon.
        EXPECT_GT(itemOnScreen()->bounds.width(), 60);
    } else {
        // An icon, drawn at least 14 pixels tall.
        EXPECT_GE(itemOnScreen()->bounds.height(), 14);
    }
    if (host().showsXAppIcons) {
        // One item: the XApp status icon, not a status-notifier item passed on beside it.
        EXPECT_FALSE(watcherRuns() && itemOf(nimbrel.processId()).has_value());
    }
    if (!host().isXEmbedTray) {
        // Nor a tray icon beside it, in a tray the host may also have (Budgie's).
        for (const QString& name : {QStringLiteral("nimbrel"), QStringLiteral("Nimbrel")}) {
            EXPECT_FALSE(ScreenDriver::widestWindowNamed(name).has_value())
                << "a tray icon beside the item; " << windowsShown();
        }
    }
    if (host().tintsIcons) {
        const auto item = itemOnScreen();
        ASSERT_TRUE(item.has_value());
        const QImage shown = ScreenDriver::grab(item->bounds);
        int coloured = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                coloured += std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                                std::min({pixel.red(), pixel.green(), pixel.blue()}) >
                            40;
            }
        }
        EXPECT_EQ(coloured, 0) << "a coloured icon where a tinted one belongs";
    }
    keepScreenshot("NIMBREL_PANEL_SCREENSHOT");
    const auto menu = openMenu();
    ASSERT_TRUE(menu.has_value());
    EXPECT_GT(menu->height(), 60) << "three entries and a separator";
    keepScreenshot("NIMBREL_PANEL_MENU_SCREENSHOT");
    if (host().logsNoCriticals) {
        const QStringList criticals = criticalsSinceStart();
        EXPECT_TRUE(criticals.isEmpty()) << criticals.join(QLatin1Char('\n')).toStdString();
    }
    // Pressing Escape closes it again without choosing anything.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    runEventLoopFor(1s);
    EXPECT_EQ(nimbrel.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

// With data flowing (Nimbrel measures the loopback interface here, as the wrapper's preferences
// ask), the speed itself is on the screen, written beside the icon or painted into it, and what
// is there changes with the rate.
TEST_F(PanelEndToEndTest, TheSpeedOnTheScreenFollowsTheRate)
{
    struct Seen {
        QImage strip;
        QString label;
    };
    // `unit` is what a label reads at that rate.
    const auto seenAt = [&](std::size_t bytesPerSecond, const QString& unit) {
        nimbrel::testing::LoopbackFlow flow(bytesPerSecond);
        EXPECT_TRUE(flow.isFlowing());
        // A few samples for the rate to settle, and until the host draws it: a label in the
        // rate's unit, or a painted icon that keeps still (a busy machine delays both).
        runEventLoopFor(3s);
        if (host().drawsLabel) {
            runEventLoopUntil([&] { return label().contains(unit); }, 15s);
        } else {
            restsFor(
                4, [&] { return std::optional(ScreenDriver::grab(strip)); }, 15s);
        }
        Seen seen{ScreenDriver::grab(strip), label()};
        if (bytesPerSecond > 1'000'000) {
            keepScreenshot("NIMBREL_PANEL_FLOW_SCREENSHOT", 0s);
        }
        return seen;
    };
    // 12 and 1.6 Mbit/s: "1.5M" and "200K" painted, "1.5 MB/s" and "200 KB/s" written.
    const Seen fast = seenAt(1'500'000, QStringLiteral("MB/s"));
    const Seen slow = seenAt(200'000, QStringLiteral("KB/s"));
    if (host().drawsLabel) {
        EXPECT_TRUE(fast.label.contains(QStringLiteral("MB/s"))) << fast.label.toStdString();
        EXPECT_TRUE(slow.label.contains(QStringLiteral("KB/s"))) << slow.label.toStdString();
    }
    const auto change = ScreenDriver::changedBetween(fast.strip, slow.strip, strip);
    ASSERT_TRUE(change.has_value()) << "the same on the screen at both rates";
    // Within the item, wherever it was at either rate.
    const auto atFast = ScreenDriver::changedBetween(emptyStrip, fast.strip, strip);
    const auto atSlow = ScreenDriver::changedBetween(emptyStrip, slow.strip, strip);
    ASSERT_TRUE(atFast.has_value() && atSlow.has_value());
    const QRect item = atFast->bounds.united(atSlow->bounds);
    EXPECT_TRUE(item.adjusted(-2, -2, 2, 2).contains(change->bounds))
        << "changed in " << change->bounds.x() << "," << change->bounds.y() << " "
        << change->bounds.width() << "x" << change->bounds.height();
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

// Panels that ignore the label's guide (GNOME's extension) lay the item out by its text's
// width: padded with figure spaces, the label keeps its width, and the item its place, as the
// speed changes. Ten rates of three digits each, as a flow's speed wanders.
TEST_F(PanelEndToEndTest, TheLabelKeepsItsPlaceAsTheSpeedChanges)
{
    if (!host().drawsLabel) {
        GTEST_SKIP() << "the host draws no label";
    }
    std::vector<int> lefts;
    QStringList labels;
    for (int step = 0; step < 10; ++step) {
        nimbrel::testing::LoopbackFlow flow(150'000 + std::size_t(step) * 83'000);
        runEventLoopFor(2500ms);
        const auto item =
            ScreenDriver::changedBetween(emptyStrip, ScreenDriver::grab(strip), strip);
        ASSERT_TRUE(item.has_value());
        lefts.push_back(item->bounds.left());
        labels.append(label());
    }
    const auto [least, most] = std::minmax_element(lefts.begin(), lefts.end());
    EXPECT_LE(*most - *least, 2) << labels.join(QStringLiteral(" | ")).toStdString();
    EXPECT_GE(QSet<QString>(labels.begin(), labels.end()).size(), 5) << "the speed changed";
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

TEST_F(PanelEndToEndTest, SettingsFromThePanelsMenuOpensTheWindow)
{
    ASSERT_FALSE(ScreenDriver::windowShown(QStringLiteral("Nimbrel Settings")));
    const auto menu = openMenu();
    ASSERT_TRUE(menu.has_value());
    ASSERT_TRUE(ScreenDriver::click(settingsEntry(*menu), 1));
    EXPECT_TRUE(runEventLoopUntil(
        [] { return ScreenDriver::windowShown(QStringLiteral("Nimbrel Settings")); }, 10s));
    const QString window =
        ScreenDriver::windowOf(QStringLiteral("Nimbrel Settings"), nimbrel.processId());
    EXPECT_TRUE(ScreenDriver::windowHasIcon(window));
    // The class the menu entry's StartupWMClass names, so the desktop ties the two together.
    EXPECT_EQ(ScreenDriver::windowClass(window), QStringLiteral("\"nimbrel\", \"nimbrel\""));
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

TEST_F(PanelEndToEndTest, NetworkActivityFromThePanelsMenuOpensItsWindow)
{
    ASSERT_FALSE(ScreenDriver::windowShown(QStringLiteral("Nimbrel Activity")));
    const auto menu = openMenu();
    ASSERT_TRUE(menu.has_value());
    ASSERT_TRUE(ScreenDriver::click(activityEntry(*menu), 1));
    EXPECT_TRUE(runEventLoopUntil(
        [] { return ScreenDriver::windowShown(QStringLiteral("Nimbrel Activity")); }, 10s));
    EXPECT_FALSE(ScreenDriver::windowShown(QStringLiteral("Nimbrel Settings")))
        << "the entry above was chosen";
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

// Three times, since ending from inside the menu's own click once corrupted the heap only now
// and then.
TEST_F(PanelEndToEndTest, QuitFromThePanelsMenuEndsTheProgram)
{
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 1) {
            TearDown();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        const auto menu = openMenu();
        ASSERT_TRUE(menu.has_value());
        ASSERT_TRUE(ScreenDriver::click(quitEntry(*menu), 1));
        expectCleanExit();
    }
}

// Tray icons draw their own tooltip: the full title, once the pointer rests on the icon.
TEST_F(PanelEndToEndTest, TheTrayIconShowsItsToolTipWhereThePointerRests)
{
    if (!host().isXEmbedTray) {
        GTEST_SKIP() << "the host draws the item's tooltip";
    }
    const auto tip = ScreenDriver::hoverForNewWindow(itemOnScreen()->centre);
    ASSERT_TRUE(tip.has_value()) << "no tooltip appeared; " << windowsShown();
    // Under the pointer, wide enough for the title.
    EXPECT_GT(tip->width(), 100);
    EXPECT_LT(std::abs(tip->top() - itemOnScreen()->centre.y()), 60);
    keepScreenshot("NIMBREL_PANEL_TOOLTIP_SCREENSHOT", 0s);
    ASSERT_TRUE(ScreenDriver::parkPointer());
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            const auto windows = ScreenDriver::viewableWindows();
            return std::none_of(windows.begin(), windows.end(),
                                [&](const auto& window) { return window.rect == *tip; });
        },
        5s))
        << "the tooltip stayed after the pointer left; " << windowsShown();
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

// A tray that ends takes the icon off the screen with it, and the icon docks again in the next
// tray that starts.
TEST_F(PanelEndToEndTest, TheTrayIconDocksAgainWhenTheTrayRestarts)
{
    if (!host().isXEmbedTray) {
        GTEST_SKIP() << "status-notifier hosts come and go on the bus, as LinuxStatusItemTest "
                        "shows";
    }
    TearDownTestSuite();
    runEventLoopFor(1s);
    for (const QString& name : {QStringLiteral("nimbrel"), QStringLiteral("Nimbrel")}) {
        EXPECT_FALSE(ScreenDriver::widestWindowNamed(name).has_value())
            << "the icon stayed on the screen without its tray; " << windowsShown();
    }
    SetUpTestSuite();
    ASSERT_TRUE(runEventLoopUntil([&] { return findStrip(); }, 20s)) << windowsShown();
    ASSERT_TRUE(restsFor(
        4, [&] { return itemOnScreen(); }, 15s))
        << "the icon never came back; " << windowsShown();
    const auto menu = openMenu();
    ASSERT_TRUE(menu.has_value());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

// GNOME's extension once dropped the item in a few starts out of twenty.
TEST_F(PanelEndToEndTest, TheItemAppearsOnEveryStart)
{
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE(start);
        if (start > 1) {
            TearDown();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        // SetUp has seen the item on the screen; it is still there a moment later.
        runEventLoopFor(500ms);
        EXPECT_TRUE(itemOnScreen().has_value());
        ASSERT_EQ(::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM), 0);
        expectCleanExit();
    }
}

TEST_F(PanelEndToEndTest, TheEndOfTheSessionTakesTheSameQuitPath)
{
    // Let a few measurements run first, so the stop has a sampling task to end.
    runEventLoopFor(2500ms);
    ASSERT_EQ(::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM), 0);
    expectCleanExit();
}

TEST_F(PanelEndToEndTest, ASecondLaunchLeavesTheFirstRunning)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
    ASSERT_TRUE(finishedWithin(second, 10s));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    EXPECT_EQ(nimbrel.state(), QProcess::Running);
    if (host().hasWatcher) {
        EXPECT_FALSE(itemOf(second.processId()).has_value());
        EXPECT_TRUE(itemOf(nimbrel.processId()).has_value());
    }
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // On the wrapper's X server (QT_QPA_PLATFORM=xcb), to read the screen.
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
