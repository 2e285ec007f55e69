// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The allowance warnings through a real notification server (dunst, on a private session bus and
// its own Xvfb display), whose history tells what it was given.
#include "ScriptedNetworkMonitor.h"
#include "app/ApplicationCoordinator.h"
#include "app/SystemDesktopNotifier.h"
#include "preferences/InMemoryPreferencesStore.h"
#include "support/AsyncTesting.h"
#include "support/ScopedEnvironment.h"
#include "support/SessionBus.h"
#include "support/Snapshots.h"
#include "support/TemporaryDirectory.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace nimbrel;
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

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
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

    // dunst on a display of its own; false (with the reason as a skip) when it cannot run here.
    bool startServer()
    {
        for (const char* program : {"Xvfb", "dunst", "dunstctl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                reason = std::string(program) + " is missing (Debian: xvfb, dunst)";
                return false;
            }
        }
        display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!display.waitForReadyRead(10000)) {
            reason = "Xvfb did not start";
            return false;
        }
        const QByteArray number = display.readAllStandardOutput().trimmed();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"),
                           QStringLiteral(":") + QString::fromLatin1(number));
        // Its own defaults, whatever the machine's user configured.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString(configuration.path().string()));
        server.setProcessEnvironment(environment);
        server.start(QStringLiteral("dunst"), {});
        const bool answering = runEventLoopUntil(
            [] { return !run(QStringLiteral("dunstctl"), {QStringLiteral("count")}).isEmpty(); },
            std::chrono::seconds(10));
        if (!answering) {
            reason = "dunst did not answer on the bus";
        }
        return answering;
    }

    // Every notification the server was given: it keeps those that were closed.
    std::vector<std::pair<std::string, std::string>> received()
    {
        run(QStringLiteral("dunstctl"), {QStringLiteral("close-all")});
        std::vector<std::pair<std::string, std::string>> notifications;
        const auto history = nlohmann::json::parse(
            run(QStringLiteral("dunstctl"), {QStringLiteral("history")}).toStdString(), nullptr,
            false);
        if (history.is_discarded()) {
            return notifications;
        }
        for (const auto& entry : history.at("data").at(0)) {
            notifications.emplace_back(entry.at("summary").at("data").get<std::string>(),
                                       entry.at("body").at("data").get<std::string>());
        }
        return notifications;
    }

    void TearDown() override
    {
        for (QProcess* process : {&server, &display}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(5000);
            }
        }
    }

    // No server the test did not start: dunst's package installs one the bus would start.
    SessionBus bus{SessionBus::Activation::none};
    ScopedEnvironment address{"DBUS_SESSION_BUS_ADDRESS",
                              bus.address() ? bus.address()->c_str() : nullptr};
    TemporaryDirectory configuration;
    QProcess display;
    QProcess server;
    std::string reason;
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
    if (!startServer()) {
        GTEST_SKIP() << reason;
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
    EXPECT_EQ(received(), first);

    runCoordinator({920'000'000, 950'000'000});
    EXPECT_EQ(received(), first) << "the restart warned again";

    runCoordinator({990'000'000, 1'000'000'000, 1'200'000'000});
    const auto all = received();
    ASSERT_EQ(all.size(), 2u);
    // The newest first.
    EXPECT_EQ(all[0].second, "You have used 1 GB of your 1 GB this month");
    EXPECT_EQ(notifier->asked, 2);
}
