// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The allowance warnings through a real notification server (dunst, on a private session bus and
// its own Xvfb display), whose history tells what it was given.
#include "ScriptedNetworkMonitor.h"
#include "app/ApplicationCoordinator.h"
#include "app/SystemDesktopNotifier.h"
#include "preferences/InMemoryPreferencesStore.h"
#include "support/AsyncTesting.h"
#include "support/NotificationServer.h"
#include "support/ScopedEnvironment.h"
#include "support/SessionBus.h"
#include "support/Snapshots.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::NotificationServer;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::runTask;
using nimbrel::testing::ScopedEnvironment;
using nimbrel::testing::ScriptedNetworkMonitor;
using nimbrel::testing::SessionBus;
using nimbrel::testing::TemporaryDirectory;
using nimbrel::testing::wifiSnapshot;

namespace {

// What one notification asked of the notifier came to.
std::optional<bool> notifyAndWait(DesktopNotifying& notifier, const std::string& body)
{
    std::optional<bool> outcome;
    notifier.notify("Nimbrel", body, [&](bool delivered) { outcome = delivered; });
    runEventLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10));
    return outcome;
}

// The system notifier, telling the test when every notification asked for has been answered.
class AnsweredNotifier : public DesktopNotifying {
public:
    void notify(std::string title, std::string body, Delivered done) override
    {
        ++asked;
        m_notifier.notify(std::move(title), std::move(body), [this, done](bool delivered) {
            ++answered;
            done(delivered);
        });
    }

    int asked = 0;
    int answered = 0;

private:
    SystemDesktopNotifier m_notifier;
};

class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.address()) {
            GTEST_SKIP() << bus.unavailableReason();
        }
    }

    // No server the test did not start: dunst's package installs one the bus would start.
    SessionBus bus{SessionBus::Activation::none};
    ScopedEnvironment address{"DBUS_SESSION_BUS_ADDRESS",
                              bus.address() ? bus.address()->c_str() : nullptr};
    NotificationServer server;
};

} // namespace

TEST_F(DesktopNotifierTest, WithoutAServerNothingIsShownAndTheCallerHearsSo)
{
    SystemDesktopNotifier notifier;
    EXPECT_EQ(notifyAndWait(notifier, "nobody listens"), false);
}

// Crossing 80 % gives exactly one notification, and a restart that finds the month still past it
// gives none; 100 % gives its own.
TEST_F(DesktopNotifierTest, EachThresholdIsShownOnceAlsoAcrossARestart)
{
    if (!server.start()) {
        GTEST_SKIP() << server.unavailableReason();
    }
    const TemporaryDirectory data;
    AppPreferences chosen;
    chosen.allowanceWarnings = true;
    chosen.monthlyAllowance = AllowanceGigabytes::clamped(1);
    auto monitor = std::make_shared<ScriptedNetworkMonitor>();
    monitor->pathState = NetworkPathState::satisfiedWiFi();
    std::uint64_t seconds = 0;
    const auto notifier = std::make_shared<AnsweredNotifier>();
    const auto runCoordinator = [&](std::vector<std::uint64_t> counters) {
        auto coordinator =
            std::make_unique<ApplicationCoordinator>(ApplicationCoordinator::Dependencies{
                std::make_shared<InMemoryPreferencesStore>(chosen), monitor,
                std::make_shared<NetworkSpeedCalculator>(std::nullopt, 10.0),
                std::make_shared<DominantDirectionEngine>(), chosen,
                std::make_shared<UsageRecorder>(data.path() / "usage.sqlite3",
                                                UsageRecorder::Sources{"boot-a", nullptr, nullptr},
                                                std::chrono::seconds(60),
                                                std::chrono::milliseconds(0)),
                notifier});
        runTask(coordinator->start());
        for (const std::uint64_t counter : counters) {
            monitor->sendSnapshot(wifiSnapshot(counter, 0, ++seconds));
            nimbrel::testing::settle();
            ASSERT_TRUE(runEventLoopUntil([&] { return notifier->answered == notifier->asked; },
                                          std::chrono::seconds(10)));
        }
        runTask(coordinator->stop());
    };

    runCoordinator({0, 500'000'000, 800'000'000, 850'000'000, 900'000'000});
    const std::vector<std::pair<std::string, std::string>> first{
        {"Nimbrel", "You have used 800 MB of your 1 GB this month"}};
    EXPECT_EQ(server.received(), first);

    runCoordinator({920'000'000, 950'000'000});
    EXPECT_EQ(server.received(), first) << "the restart warned again";

    runCoordinator({990'000'000, 1'000'000'000, 1'200'000'000});
    const auto all = server.received();
    ASSERT_EQ(all.size(), 2u);
    // The newest first.
    EXPECT_EQ(all[0].second, "You have used 1 GB of your 1 GB this month");
    EXPECT_EQ(notifier->asked, 2);
}
