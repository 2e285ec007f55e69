// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "support/AsyncTesting.h"
#include "support/SessionBus.h"

#include <future>

#include <QDBusConnectionInterface>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::SessionBus;
using Claim = SingleInstance::Claim;

namespace {

// Each "process" gets a connection of its own to one private bus.
class SingleInstanceTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so connect() can dereference the address
    // without checking it.
    void SetUp() override
    {
        if (!bus.address()) {
            GTEST_SKIP() << bus.unavailableReason();
        }
    }

    // Qt keeps connections by name, and asking for a name in use gives back the existing
    // connection. Each simulated process therefore needs a name of its own, which is remembered
    // for TearDown().
    QDBusConnection connect(const QString& name)
    {
        auto connection =
            QDBusConnection::connectToBus(QString::fromStdString(*bus.address()), name);
        names.push_back(name);
        return connection;
    }

    void TearDown() override
    {
        for (const QString& name : names) {
            QDBusConnection::disconnectFromBus(name);
        }
    }

    SessionBus bus;
    std::vector<QString> names;
};

TEST_F(SingleInstanceTest, ASecondLaunchActivatesTheFirst)
{
    SingleInstance first(connect(QStringLiteral("first")));
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
    ASSERT_EQ(first.claim(), Claim::first);

    // The second launch blocks on its call, so the first answers from another thread's loop.
    SingleInstance second(connect(QStringLiteral("second")));
    // The claim only reports that the name is taken; waking the first instance is the separate
    // call below.
    EXPECT_EQ(second.claim(), Claim::alreadyRunning);
    auto pending = std::async(std::launch::async, [&] { return second.activateRunningInstance(); });
    // Polling with a zero wait keeps this thread's event loop turning, which is what lets the
    // first instance answer. Calling get() straight away would block that loop while the second
    // waits for its reply.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(pending.get());
    EXPECT_EQ(activations, 1);
}

// The desktop entry's action (and `nimbrel --activity`) reaches the first as its own request; an
// action it does not have is refused.
TEST_F(SingleInstanceTest, TheActivityActionReachesTheFirst)
{
    SingleInstance first(connect(QStringLiteral("first")));
    int activations = 0;
    int activities = 0;
    QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
    QObject::connect(&first, &SingleInstance::activityRequested, [&] { ++activities; });
    ASSERT_EQ(first.claim(), Claim::first);
    SingleInstance second(connect(QStringLiteral("second")));
    ASSERT_EQ(second.claim(), Claim::alreadyRunning);
    for (const auto& [action, answered] :
         {std::pair{QStringLiteral("activity"), true}, std::pair{QStringLiteral("bogus"), false}}) {
        auto pending =
            std::async(std::launch::async, [&] { return second.activateRunningInstance(action); });
        ASSERT_TRUE(runEventLoopUntil([&] {
            return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        EXPECT_EQ(pending.get(), answered) << action.toStdString();
    }
    // Two calls leave one activity and no activation: "activity" raises its own signal instead of
    // activated, and "bogus" raises neither.
    EXPECT_EQ(activities, 1);
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceTheFirstHasGone)
{
    // Held outside the block so that it outlives the instance: the name must be released by the
    // instance going away, not by its connection closing. The same connection then asks the bus
    // about the name.
    auto firstConnection = connect(QStringLiteral("first"));
    {
        SingleInstance first(firstConnection);
        ASSERT_EQ(first.claim(), Claim::first);
    }
    EXPECT_FALSE(firstConnection.interface()->isServiceRegistered(SingleInstance::busName));
    SingleInstance next(connect(QStringLiteral("next")));
    EXPECT_EQ(next.claim(), Claim::first);
}

TEST_F(SingleInstanceTest, NothingToActivateWhenNobodyRuns)
{
    // Called directly rather than through std::async, as no other instance here needs this
    // thread's loop to answer.
    SingleInstance lone(connect(QStringLiteral("lone")));
    EXPECT_FALSE(lone.activateRunningInstance());
}

TEST(SingleInstanceWithoutBus, RunsAnyway)
{
    // connectToBus returns an object even when it fails, just not a connected one. The claim has
    // to tell this apart from a name already taken.
    SingleInstance instance(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
    EXPECT_EQ(instance.claim(), Claim::noBus);
    // This test has no fixture to drop the named connection for it.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace
