// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's title for the desktop's own widgets, on a real session bus (a private dbus-daemon),
// asked and followed as such a widget does, and refused to another user's dbus-send.
#include "menubar/linux/PanelTitleService.h"

#include "menubar/FakeStatusItem.h"
#include "menubar/MenuBarManager.h"
#include "support/AsyncTesting.h"
#include "support/ScriptedPanelState.h"
#include "support/SessionBus.h"

#include <memory>
#include <tuple>
#include <unistd.h>
#include <utility>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <gtest/gtest.h>

using namespace nimbrel;
using namespace std::chrono_literals;
using nimbrel::testing::FakeStatusItem;
using nimbrel::testing::runEventLoopFor;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScriptedPanelState;
using nimbrel::testing::SessionBus;
using nimbrel::testing::settle;

namespace {

const QString panelInterface = QStringLiteral("com.quorvane.Nimbrel.Panel1");

// What a widget receives of the title's changes.
class TitleListener : public QObject {
    Q_OBJECT
public:
    QList<QDBusMessage> titles;
    QStringList toolTips;

public Q_SLOTS:
    void titleChanged(const QDBusMessage& message) { titles.append(message); }
    void toolTipChanged(const QString& toolTip) { toolTips.append(toolTip); }
};

DBusTitleRuns runsIn(const QVariant& argument)
{
    return qdbus_cast<DBusTitleRuns>(argument.value<QDBusArgument>());
}

class PanelTitleServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.address()) << bus.unavailableReason();
        const QString address = QString::fromStdString(*bus.address());
        serviceBus = QDBusConnection::connectToBus(address, QStringLiteral("service"));
        widgetBus = QDBusConnection::connectToBus(address, QStringLiteral("widget"));
        ASSERT_TRUE(serviceBus.isConnected() && widgetBus.isConnected());
        manager.onOpenSettings = [this] {
            ++settingsOpened;
        };
        manager.onOpenActivity = [this] {
            ++activityOpened;
        };
        manager.onQuit = [this] {
            ++quitAsked;
        };
        ASSERT_TRUE(service.exportOn(serviceBus));
        // Listening before the start, as a widget that waits for Nimbrel does.
        ASSERT_TRUE(widgetBus.connect(serviceBus.baseService(), PanelTitleService::objectPath,
                                      panelInterface, QStringLiteral("TitleChanged"), &listener,
                                      SLOT(titleChanged(QDBusMessage))));
        ASSERT_TRUE(widgetBus.connect(serviceBus.baseService(), PanelTitleService::objectPath,
                                      panelInterface, QStringLiteral("ToolTipChanged"), &listener,
                                      SLOT(toolTipChanged(QString))));
        manager.start();
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("widget"));
    }

    // The service answers from this thread's event loop, which runs while the widget waits.
    QDBusMessage call(const QString& method) { return callFrom(widgetBus, method); }
    QDBusMessage callFrom(QDBusConnection& caller, const QString& method)
    {
        QDBusPendingCall pending = caller.asyncCall(
            QDBusMessage::createMethodCall(serviceBus.baseService(), PanelTitleService::objectPath,
                                           panelInterface, method),
            5000);
        runEventLoopUntil([&] { return pending.isFinished(); }, 10s);
        return pending.reply();
    }

    // A NextTitle call left pending, as a widget leaves it while it waits.
    QDBusPendingCall nextTitle(uint known, const QString& destination = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            destination.isEmpty() ? serviceBus.baseService() : destination,
            PanelTitleService::objectPath, panelInterface, QStringLiteral("NextTitle"));
        message << known;
        return widgetBus.asyncCall(message, 10000);
    }

    // dbus-send's call of `method`, as `user` when given (needs root): its exit code and output.
    std::pair<int, QString> dbusSend(const QString& method, const QString& user = {})
    {
        QStringList command{QStringLiteral("dbus-send"),
                            QStringLiteral("--bus=") + QString::fromStdString(*bus.address()),
                            QStringLiteral("--print-reply"),
                            QStringLiteral("--dest=") + serviceBus.baseService(),
                            PanelTitleService::objectPath,
                            panelInterface + QLatin1Char('.') + method};
        if (!user.isEmpty()) {
            command =
                QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + user,
                            QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")} +
                command;
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.front(), command.mid(1));
        // The service answers from this thread's event loop.
        runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, 10s);
        return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
    }

    SessionBus bus{SessionBus::Activation::none, SessionBus::Users::any};
    QDBusConnection serviceBus{QString()};
    QDBusConnection widgetBus{QString()};
    std::shared_ptr<ScriptedPanelState> coordinator = std::make_shared<ScriptedPanelState>();
    std::shared_ptr<FakeStatusItem::Log> log = std::make_shared<FakeStatusItem::Log>();
    MenuBarManager manager{coordinator, [this] {
                               return std::make_unique<FakeStatusItem>(log);
                           }};
    PanelTitleService service{manager, 500ms};
    TitleListener listener;
    int settingsOpened = 0;
    int activityOpened = 0;
    int quitAsked = 0;
};

// A widget reads the title with its colour roles, and from then on hears of each new title once:
// a second with the same texts sends nothing, nor does a tooltip that alone changed. Before any
// widget has asked, nothing is sent at all.
TEST_F(PanelTitleServiceTest, AWidgetReadsTheTitleAndThenHearsOnceOfEachChange)
{
    coordinator->publish(ScriptedPanelState::measuring(1'500, 2'450'000, 1));
    // Anything sent would have come by now.
    runEventLoopFor(300ms);
    EXPECT_TRUE(listener.titles.isEmpty() && listener.toolTips.isEmpty())
        << "signals were sent before anyone asked for the title";

    const QDBusMessage reply = call(QStringLiteral("GetTitle"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().size(), 3);
    EXPECT_EQ(reply.arguments()[0].toString(), QStringLiteral("↓ 1.5 KB/s    ↑ 2.45 MB/s"));
    EXPECT_EQ(reply.arguments()[2].toString(), QStringLiteral("↓ 888.88 MB/s    ↑ 888.88 MB/s"));
    const DBusTitleRuns expected{{QStringLiteral("↓"), QStringLiteral("download")},
                                 {QStringLiteral(" 1.5 KB/s    "), QStringLiteral("text")},
                                 {QStringLiteral("↑"), QStringLiteral("upload")},
                                 {QStringLiteral(" 2.45 MB/s"), QStringLiteral("text")}};
    EXPECT_EQ(runsIn(reply.arguments()[1]), expected);
    const QDBusMessage toolTip = call(QStringLiteral("GetToolTip"));
    EXPECT_EQ(toolTip.arguments().value(0).toString(),
              QStringLiteral("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring en0"));

    // The same texts a second later; then the same title with another tooltip.
    coordinator->publish(ScriptedPanelState::measuring(1'500, 2'450'000, 2));
    PanelState interfaceNamed = ScriptedPanelState::measuring(1'500, 2'450'000, 3);
    interfaceNamed.measuredInterface = "wlan0";
    coordinator->publish(interfaceNamed);
    // One direction; then the other dominant, which redraws the item with the same title.
    AppPreferences manual = AppPreferences::defaults();
    manual.displayMode = DisplayMode::singleDirectionManual;
    manual.manualDirection = NetworkDirection::download;
    coordinator->publish(ScriptedPanelState::measuring(1'500, 2'450'000, 4, manual));
    PanelState flipped = ScriptedPanelState::measuring(1'500, 2'450'000, 5, manual);
    flipped.dominantDirection = NetworkDirection::download;
    coordinator->publish(flipped);
    coordinator->publish(ScriptedPanelState::measuring(900'000, 2'450'000, 6, manual));
    const QString last = QStringLiteral("↓ 900 KB/s\nMeasuring en0");
    ASSERT_TRUE(runEventLoopUntil([&] { return listener.toolTips.contains(last); }, 5s));
    runEventLoopFor(300ms);
    ASSERT_EQ(listener.titles.size(), 2) << "one signal for each new title";
    EXPECT_EQ(listener.titles[0].arguments()[0], QStringLiteral("↓ 1.5 KB/s"));
    EXPECT_EQ(listener.titles[0].arguments()[2], QStringLiteral("↓ 888.88 MB/s"))
        << "the guide follows the title's form";
    const DBusTitleRuns oneDirection{{QStringLiteral("↓"), QStringLiteral("download")},
                                     {QStringLiteral(" 1.5 KB/s"), QStringLiteral("text")}};
    EXPECT_EQ(runsIn(listener.titles[0].arguments()[1]), oneDirection);
    EXPECT_EQ(listener.titles[1].arguments()[0], QStringLiteral("↓ 900 KB/s"));
    EXPECT_EQ(listener.toolTips.size(), 3)
        << listener.toolTips.join(QStringLiteral(" / ")).toStdString();
}

// While a widget shows the title, the status item is withdrawn and the title still reaches the
// widget; the item comes back, with the title as it is then, when the widget says it no longer
// shows it, or when its connection to the bus ends.
TEST_F(PanelTitleServiceTest, TheStatusItemWithdrawsWhileAWidgetShowsTheTitle)
{
    coordinator->publish(ScriptedPanelState::measuring(1'500, 2'450'000, 1));
    ASSERT_EQ(std::tuple(log->created, log->destroyed), std::tuple(1, 0));
    ASSERT_EQ(call(QStringLiteral("RegisterTitleHost")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(log->destroyed, 1);
    EXPECT_EQ(manager.statusItem(), nullptr);
    coordinator->publish(ScriptedPanelState::measuring(900'000, 2'450'000, 2));
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            return !listener.titles.isEmpty() && listener.titles.back().arguments()[0] ==
                                                     QStringLiteral("↓ 900 KB/s    ↑ 2.45 MB/s");
        },
        5s))
        << "the widget hears of the title while the item is away";
    EXPECT_TRUE(listener.toolTips.isEmpty()) << "tooltips sent to a widget that asked for none";

    // A second widget on the same connection (a shell's widgets share it): the item stays away
    // until both have gone.
    ASSERT_EQ(call(QStringLiteral("RegisterTitleHost")).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(call(QStringLiteral("UnregisterTitleHost")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(log->created, 1) << "the item came back while a widget still shows the title";
    ASSERT_EQ(call(QStringLiteral("UnregisterTitleHost")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(log->created, 2);
    EXPECT_EQ(log->toolTip, "↓ 900 KB/s    ↑ 2.45 MB/s\nMeasuring en0");
    EXPECT_NE(log->plainText.find("900 KB/s"), std::string::npos) << log->plainText;

    {
        QDBusConnection shell = QDBusConnection::connectToBus(
            QString::fromStdString(*bus.address()), QStringLiteral("shell"));
        ASSERT_EQ(callFrom(shell, QStringLiteral("RegisterTitleHost")).type(),
                  QDBusMessage::ReplyMessage);
        EXPECT_EQ(log->destroyed, 2);
    }
    // The last handle gone, the connection closes, as a shell's does when it restarts.
    QDBusConnection::disconnectFromBus(QStringLiteral("shell"));
    EXPECT_TRUE(runEventLoopUntil([&] { return log->created == 3; }, 5s))
        << "the item did not come back when the widget's connection ended";
}

// A widget that cannot follow signals asks for the next title: answered at once when it knows
// none or an old one, else when the title changes, else after the longest wait with the same.
TEST_F(PanelTitleServiceTest, NextTitleAnswersWhenTheTitleChanges)
{
    const auto answer = [&](QDBusPendingCall pending) {
        runEventLoopUntil([&] { return pending.isFinished(); }, 5s);
        return pending.reply();
    };
    coordinator->publish(ScriptedPanelState::measuring(1'500, 2'450'000, 1));
    const QDBusMessage first = answer(nextTitle(0));
    ASSERT_EQ(first.type(), QDBusMessage::ReplyMessage) << first.errorMessage().toStdString();
    ASSERT_EQ(first.arguments().size(), 4);
    const uint number = first.arguments()[0].toUInt();
    EXPECT_GE(number, 2u) << "the start's title was not counted";
    EXPECT_EQ(first.arguments()[1].toString(), QStringLiteral("↓ 1.5 KB/s    ↑ 2.45 MB/s"));
    EXPECT_EQ(runsIn(first.arguments()[2]).size(), 4);
    EXPECT_EQ(first.arguments()[3].toString(), QStringLiteral("↓ 888.88 MB/s    ↑ 888.88 MB/s"));
    EXPECT_EQ(answer(nextTitle(number - 1)).arguments().value(0).toUInt(), number)
        << "an old number is answered at once";

    QDBusPendingCall waiting = nextTitle(number);
    runEventLoopFor(100ms);
    EXPECT_FALSE(waiting.isFinished()) << "answered before the title changed";
    coordinator->publish(ScriptedPanelState::measuring(900'000, 2'450'000, 2));
    const QDBusMessage changed = answer(waiting);
    EXPECT_EQ(changed.arguments().value(0).toUInt(), number + 1);
    EXPECT_EQ(changed.arguments().value(1).toString(), QStringLiteral("↓ 900 KB/s    ↑ 2.45 MB/s"));

    // Nothing changes: the answer comes after the longest wait, with the same title.
    const QDBusMessage same = answer(nextTitle(number + 1));
    EXPECT_EQ(same.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(same.arguments().value(0).toUInt(), number + 1);
    EXPECT_TRUE(listener.titles.isEmpty()) << "NextTitle's callers are sent no signals";

    // A service that ends tells those waiting, before its name goes.
    QDBusConnection otherBus = QDBusConnection::connectToBus(QString::fromStdString(*bus.address()),
                                                             QStringLiteral("ending"));
    auto ending = std::make_unique<PanelTitleService>(manager, 10s);
    ASSERT_TRUE(ending->exportOn(otherBus));
    QDBusPendingCall cut = nextTitle(1, otherBus.baseService());
    runEventLoopFor(100ms);
    ASSERT_FALSE(cut.isFinished());
    ending.reset();
    EXPECT_EQ(answer(cut).errorName(), QStringLiteral("com.quorvane.Nimbrel.Error.Quit"));
    QDBusConnection::disconnectFromBus(QStringLiteral("ending"));
}

// Its methods do what the menu's entries do; an unknown one is an error, not a crash.
TEST_F(PanelTitleServiceTest, ItsMethodsDoWhatTheMenusEntriesDo)
{
    EXPECT_EQ(call(QStringLiteral("OpenSettings")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(call(QStringLiteral("OpenActivity")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(call(QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ((std::tuple(settingsOpened, activityOpened, quitAsked)), std::tuple(1, 1, 1));
    EXPECT_EQ(call(QStringLiteral("Reboot")).type(), QDBusMessage::ErrorMessage);
}

// On a bus shared with another user by mistake, that user's calls are refused and change
// nothing; the same call from this user works.
TEST_F(PanelTitleServiceTest, AnotherUsersCallsAreRefused)
{
    if (::getuid() != 0) {
        GTEST_SKIP() << "calling as another user needs root";
    }
    for (const QString& method :
         {QStringLiteral("Quit"), QStringLiteral("OpenSettings"), QStringLiteral("GetTitle")}) {
        const auto [status, output] = dbusSend(method, QStringLiteral("nobody"));
        EXPECT_NE(status, 0) << method.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")))
            << method.toStdString() << ": " << output.toStdString();
    }
    EXPECT_EQ((std::tuple(settingsOpened, quitAsked)), std::tuple(0, 0));
    const auto [status, output] = dbusSend(QStringLiteral("Quit"));
    EXPECT_EQ(status, 0) << output.toStdString();
    EXPECT_EQ(quitAsked, 1);
}

} // namespace

#include "PanelTitleServiceTest.moc"
