// Nimbrel on a real panel, used as its user uses it: the item found on the screen, its menu
// opened and its entries chosen with the pointer (xdotool), on the X server and session bus that
// panel-end-to-end.sh provides. NIMBREL_PANEL_HOST names the host:
//   xfce    xfce4-panel with its indicator plugin, the Ayatana indicator service as the watcher;
//   mate    mate-panel with the indicator applet, the same watcher;
//   trayer  a plain XEmbed system tray and no watcher, so Nimbrel shows its tray-icon fallback.
// Each test starts the program and ends it one of the ways a user or the desktop would.
#include "ScreenDriver.h"
#include "WatcherQueries.h"
#include "support/AsyncTesting.h"

#include <chrono>
#include <signal.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScreenDriver;
using namespace nimbrel::testing::watcher;

namespace {

struct Host {
    QString name;
    // The host's own processes, started in this order.
    QList<QStringList> commands;
    // The window the item sits in, and where in it to look.
    QString windowName;
    bool hasWatcher;
    // The pointer button that opens the item's menu.
    int menuButton;
};

Host host()
{
    const QString name = qEnvironmentVariable("NIMBREL_PANEL_HOST", QStringLiteral("xfce"));
    const QString indicatorService = qEnvironmentVariable("NIMBREL_INDICATOR_SERVICE");
    if (name == QStringLiteral("mate")) {
        return {name,
                {{indicatorService}, {QStringLiteral("mate-panel")}},
                QStringLiteral("Top Panel"),
                true,
                1};
    }
    if (name == QStringLiteral("trayer")) {
        return {
            name,
            {{QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"),
              QStringLiteral("--align"), QStringLiteral("left"), QStringLiteral("--widthtype"),
              QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("200"),
              QStringLiteral("--heighttype"), QStringLiteral("pixel"), QStringLiteral("--height"),
              QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("false")}},
            QStringLiteral("panel"),
            false,
            3};
    }
    return {
        name,
        {{indicatorService}, {QStringLiteral("xfce4-panel"), QStringLiteral("--disable-wm-check")}},
        QStringLiteral("xfce4-panel"),
        true,
        1};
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
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->setStandardOutputFile(QProcess::nullDevice());
            process->start(command.front(), command.mid(1));
            ASSERT_TRUE(process->waitForStarted(5000)) << command.front().toStdString();
            hostProcesses.append(process);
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
                << "the indicator service never took the watcher's name";
        }
        for (QProcess* process : hostProcesses) {
            ASSERT_EQ(process->state(), QProcess::Running) << "a host process ended";
        }
        // Panels slide in from off the screen: wait until the window rests on it.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                const auto before = strip;
                runEventLoopUntil([] { return false; }, 300ms);
                strip = ScreenDriver::widestWindowNamed(host().windowName);
                return strip && before && before->rect == strip->rect &&
                       screen.contains(strip->rect);
            },
            20s))
            << "the host's window \"" << host().windowName.toStdString()
            << "\" never came to rest on the screen; " << windowsShown();
        // The previous test's item is gone from the screen before this one starts.
        ASSERT_TRUE(runEventLoopUntil([&] { return !itemOnScreen(); }, 10s))
            << "something is already in the host's window";

        nimbrel.setProcessChannelMode(QProcess::MergedChannels);
        nimbrel.start(qEnvironmentVariable("NIMBREL_PROGRAM"), {});
        ASSERT_TRUE(nimbrel.waitForStarted(5000));
        if (host().hasWatcher) {
            ASSERT_TRUE(
                runEventLoopUntil([&] { return itemOf(nimbrel.processId()).has_value(); }, 10s))
                << "the item never registered; the watcher has: "
                << registeredItems().join(QStringLiteral(", ")).toStdString();
            const QString entry = *itemOf(nimbrel.processId());
            const auto slash = entry.indexOf(QLatin1Char('/'));
            service = entry.left(slash);
            itemPath = entry.mid(slash);
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return itemOnScreen().has_value(); }, 15s))
            << "the item never appeared in the host's window at (" << strip->rect.x() << ", "
            << strip->rect.y() << "); " << windowsShown();
    }

    void TearDown() override
    {
        if (nimbrel.state() != QProcess::NotRunning) {
            nimbrel.kill();
            nimbrel.waitForFinished(5000);
        }
    }

    // Inside the host's window, clear of the border panels draw along their edges.
    std::optional<QRect> itemOnScreen() const
    {
        return ScreenDriver::contentOf(strip->rect.adjusted(2, 2, -2, -2));
    }

    // Opens the item's menu with the pointer, as its user would, and gives the menu's rectangle.
    std::optional<QRect> openMenu()
    {
        const auto item = itemOnScreen();
        if (!item) {
            ADD_FAILURE() << "the item is not on the screen";
            return std::nullopt;
        }
        auto menu = ScreenDriver::clickForNewWindow(item->center(), host().menuButton);
        if (!menu) {
            ADD_FAILURE() << "no menu opened on a click at (" << item->center().x() << ", "
                          << item->center().y() << "); " << windowsShown();
        }
        return menu;
    }

    // The menu is "Settings...", a separator and "Quit Nimbrel", one under the other.
    static QPoint settingsEntry(const QRect& menu)
    {
        return {menu.center().x(), menu.top() + menu.height() / 4};
    }
    static QPoint quitEntry(const QRect& menu)
    {
        return {menu.center().x(), menu.top() + menu.height() * 3 / 4};
    }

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

    void keepScreenshot(const char* variable)
    {
        const QString file = qEnvironmentVariable(variable);
        if (!file.isEmpty()) {
            // Give the host a moment to draw what changed, then keep what it shows.
            runEventLoopUntil([] { return false; }, 3s);
            EXPECT_TRUE(
                ScreenDriver::grab(QGuiApplication::primaryScreen()->geometry()).save(file));
        }
    }

    inline static QList<QProcess*> hostProcesses;
    std::optional<ScreenDriver::Window> strip;
    QProcess nimbrel;
    QString service;
    QString itemPath;
};

TEST_F(PanelEndToEndTest, ShowsTheTitleAndItsMenu)
{
    if (host().hasWatcher) {
        // The label the panel draws: both directions with their units, four spaces apart.
        const QString label =
            property(service, itemPath, itemInterface, QStringLiteral("XAyatanaLabel")).toString();
        static const QRegularExpression titleForm(QStringLiteral(
            "^↓ [0-9]+(\\.[0-9]{1,2})? [KMGT]B/s {4}↑ [0-9]+(\\.[0-9]{1,2})? [KMGT]B/s$"));
        EXPECT_TRUE(titleForm.match(label).hasMatch()) << label.toStdString();
        // A label takes room beside the icon.
        EXPECT_GT(itemOnScreen()->width(), 60);
    }
    keepScreenshot("NIMBREL_PANEL_SCREENSHOT");
    const auto menu = openMenu();
    ASSERT_TRUE(menu.has_value());
    EXPECT_GT(menu->height(), 40) << "two entries and a separator";
    keepScreenshot("NIMBREL_PANEL_MENU_SCREENSHOT");
    // Pressing Escape closes it again without choosing anything.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    runEventLoopUntil([] { return false; }, 1s);
    EXPECT_EQ(nimbrel.state(), QProcess::Running);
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
        }
        const auto menu = openMenu();
        ASSERT_TRUE(menu.has_value());
        ASSERT_TRUE(ScreenDriver::click(quitEntry(*menu), 1));
        expectCleanExit();
    }
}

TEST_F(PanelEndToEndTest, TheEndOfTheSessionTakesTheSameQuitPath)
{
    // Let a few measurements run first, so the stop has a sampling task to end.
    runEventLoopUntil([] { return false; }, 2500ms);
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
