// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The word to the user where no panel shows the speed: the notification once per login, the
// settings window's banner while it lasts, the window at the first start; and the notifier's
// action through a real notification server (dunst), clicked there.
#include "app/NoPanelNotice.h"

#include "app/MockActionNotifier.h"
#include "app/SystemActionNotifier.h"
#include "settings/SettingsFixture.h"
#include "support/NotificationServer.h"
#include "support/SessionBus.h"

#include <QPushButton>

using namespace nimbrel;
using namespace std::chrono_literals;
using nimbrel::testing::NotificationServer;
using nimbrel::testing::runEventLoopFor;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScopedEnvironment;
using nimbrel::testing::SessionBus;
using nimbrel::testing::SettingsFixture;
using nimbrel::testing::TemporaryDirectory;

namespace {

const std::string title = "Nimbrel is running, but this desktop shows no status icons.";

class NoPanelNoticeTest : public SettingsFixture {
protected:
    void SetUp() override { makeManager(); }

    // A notice as the program starts one, over a manager made anew (a new start of the program).
    void start()
    {
        notice.reset();
        makeManager();
        notice = std::make_unique<NoPanelNotice>(
            [this] { return onAPanel; }, *manager, notifier,
            NoPanelNotice::Remedy{"Turn the extension on.", "Show in the top bar",
                                  [this] {
                                      ++acted;
                                      return std::string("Turned on.");
                                  }},
            20ms);
        notice->start();
    }

    bool noticeStands()
    {
        return runEventLoopUntil([&] { return manager->panelNotice.get().has_value(); });
    }

    void logOut() { std::filesystem::remove_all(runtime.path() / "nimbrel"); }

    QFrame* banner() const { return find<QFrame>(QStringLiteral("panelNotice")); }

    TemporaryDirectory runtime;
    TemporaryDirectory data;
    ScopedEnvironment runtimeHome{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data.path().c_str()};
    MockActionNotifier notifier;
    bool onAPanel = false;
    int acted = 0;
    std::unique_ptr<NoPanelNotice> notice;
};

TEST_F(NoPanelNoticeTest, SaysSoOnceALoginAndOpensTheWindowAtTheFirstStart)
{
    start();
    ASSERT_TRUE(noticeStands());
    ASSERT_EQ(notifier.notifications.size(), 1U);
    EXPECT_EQ(notifier.notifications[0].title, title);
    EXPECT_EQ(notifier.notifications[0].body, "Turn the extension on.");
    ASSERT_TRUE(notifier.notifications[0].action.has_value());
    EXPECT_EQ(notifier.notifications[0].action->label, "Show in the top bar");
    EXPECT_TRUE(manager->isWindowOpen()) << "the first start on such a desktop shows the window";
    ASSERT_NE(banner(), nullptr) << "no banner at the window's top";
    EXPECT_TRUE(texts().contains(QString::fromStdString(title)));
    EXPECT_TRUE(texts().contains(QStringLiteral("Turn the extension on.")));
    keepScreenshot("no-panel-notice");
    manager->closeSettingsWindow();

    // Started again in the same login: the banner, but no second notification, nor the window.
    start();
    ASSERT_TRUE(noticeStands());
    runEventLoopFor(100ms);
    EXPECT_EQ(notifier.notifyCallCount, 1);
    EXPECT_FALSE(manager->isWindowOpen());
    ASSERT_NE(banner(), nullptr);

    // The next login: one notification again, and still not the window.
    logOut();
    start();
    ASSERT_TRUE(noticeStands());
    EXPECT_EQ(notifier.notifyCallCount, 2);
    EXPECT_FALSE(manager->isWindowOpen());

    // A login where no notification server runs: the window alone says it.
    logOut();
    notifier.delivers = false;
    start();
    ASSERT_TRUE(noticeStands());
    EXPECT_TRUE(manager->isWindowOpen());
}

TEST_F(NoPanelNoticeTest, SaysNothingWhileAPanelShowsTheSpeed)
{
    onAPanel = true;
    start();
    runEventLoopFor(200ms);
    EXPECT_EQ(notifier.notifyCallCount, 0);
    EXPECT_FALSE(manager->panelNotice.get().has_value());
    EXPECT_FALSE(manager->isWindowOpen());
    EXPECT_EQ(banner(), nullptr);
}

TEST_F(NoPanelNoticeTest, TheBannerGoesOnceAPanelShowsTheSpeed)
{
    start();
    ASSERT_TRUE(noticeStands());
    onAPanel = true;
    EXPECT_TRUE(runEventLoopUntil([&] { return !manager->panelNotice.get().has_value(); }));
    EXPECT_EQ(banner(), nullptr);
}

// From the notification or the banner's button: the remedy is taken, and the banner says what
// came of it.
TEST_F(NoPanelNoticeTest, TheActionTakesTheRemedyAndTheBannerSaysWhatCameOfIt)
{
    start();
    ASSERT_TRUE(noticeStands());
    manager->closeSettingsWindow();
    notifier.notifications.at(0).action->chosen();
    EXPECT_EQ(acted, 1);
    EXPECT_TRUE(manager->isWindowOpen()) << "the window shows what came of it";
    EXPECT_EQ(manager->panelNotice.get()->steps, "Turned on.");
    EXPECT_TRUE(texts().contains(QStringLiteral("Turned on.")));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("panelNoticeAction")), nullptr)
        << "nothing left to do";

    start();
    ASSERT_TRUE(noticeStands());
    manager->showSettingsWindow();
    auto* button = find<QPushButton>(QStringLiteral("panelNoticeAction"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Show in the top bar"));
    button->click();
    EXPECT_EQ(acted, 2);
}

class ActionNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.address()) {
            GTEST_SKIP() << bus.unavailableReason();
        }
        connection = QDBusConnection::connectToBus(QString::fromStdString(*bus.address()),
                                                   QStringLiteral("notifications"));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
    }

    // Whether the notification was delivered, once the server answered.
    std::optional<bool> notify(SystemActionNotifier& notifier,
                               std::optional<ActionNotifying::Action> action)
    {
        std::optional<bool> outcome;
        notifier.notify(title, "The steps.", std::move(action),
                        [&](bool delivered) { outcome = delivered; });
        runEventLoopUntil([&] { return outcome.has_value(); }, 10s);
        return outcome;
    }

    // No server the test did not start: dunst's package installs one the bus would start.
    SessionBus bus{SessionBus::Activation::none};
    ScopedEnvironment address{"DBUS_SESSION_BUS_ADDRESS",
                              bus.address() ? bus.address()->c_str() : nullptr};
    QDBusConnection connection{QString()};
    NotificationServer server;
};

TEST_F(ActionNotifierTest, AClickOnTheNotificationChoosesItsAction)
{
    SystemActionNotifier notifier(connection);
    EXPECT_EQ(notify(notifier, std::nullopt), false) << "delivered with no server to take it";
    if (!server.start()) {
        GTEST_SKIP() << server.unavailableReason();
    }
    int chosen = 0;
    ASSERT_EQ(notify(notifier, ActionNotifying::Action{"Show in the top bar",
                                                       [&] {
                                                           ++chosen;
                                                       }}),
              true);
    server.click();
    EXPECT_TRUE(runEventLoopUntil([&] { return chosen == 1; }, 5s));
    const std::vector<std::pair<std::string, std::string>> shown{{title, "The steps."}};
    EXPECT_EQ(server.received(), shown);
    runEventLoopFor(200ms);
    EXPECT_EQ(chosen, 1);
}

} // namespace
