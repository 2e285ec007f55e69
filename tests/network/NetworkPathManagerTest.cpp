// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/NetworkPathManager.h"

#include "network/MockNetworkInterfaceProvider.h"
#include "network/MockPathMonitorProvider.h"
#include "network/MockSampleTicker.h"
#include "support/AsyncTesting.h"
#include "support/LogCapture.h"

#include <thread>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::LogCapture;
using nimbrel::testing::nextWithin;
using nimbrel::testing::settle;
using Type = NetworkInterface::InterfaceType;
using Status = NetworkPathState::ConnectivityStatus;
using Result = NetworkInterfaceSelector::SelectionResult;

namespace {

// Runs a path manager on mock providers and a mock ticker, so that the tests decide when a path
// changes, what the counters read and when a second passes. A delivered path state goes through
// the manager into its log, a new selection, a sample and the open streams, and the tests compare
// all of these. The work is asynchronous: a check after a delivery or a tick has to settle or wait
// on a stream first. Values already buffered in a stream must be read before its next element or
// its end can be seen. The last test checks the mock path provider itself.
constexpr auto shortWait = std::chrono::milliseconds(100);

// Name and index match the active interface of the Wi-Fi path state, so the selector finds this
// record by name. The received count is the one value tests vary, to tell a later sample from an
// earlier one.
NetworkInterfaceStatistics en0(std::uint64_t received = 1000)
{
    return NetworkInterfaceStatistics("en0", 1, Type::wifi, received, 500, true, true, false, false,
                                      WallClock::time_point{}, 42);
}

// The result has two layers: an empty outer optional means nothing came within the wait, so the
// stream is still open; an empty inner one means the stream ended. Reading takes an element, so
// buffered ones must be drained first or this returns false.
template <typename T>
bool hasEnded(AsyncStream<T>& stream)
{
    const auto result = nextWithin(stream, shortWait);
    return result.has_value() && !result->has_value();
}

// Each test gets a fresh fixture. The mocks are declared before the manager because its
// initializer uses them, and they are shared so that a test can still drive and count them
// afterwards.
class NetworkPathManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<MockPathMonitorProvider> paths = std::make_shared<MockPathMonitorProvider>();
    std::shared_ptr<MockNetworkInterfaceProvider> counters =
        std::make_shared<MockNetworkInterfaceProvider>(std::vector{en0()});
    std::shared_ptr<MockSampleTicker> ticker = std::make_shared<MockSampleTicker>();
    // The path starts as unsatisfied, so nothing can be selected until a test delivers a connected
    // state.
    NetworkPathManager manager{paths, counters, {}, NetworkPathState::unsatisfied(), ticker};
    LogCapture logs;

    void start() { nimbrel::testing::runTask(manager.startMonitoring()); }
    void stop() { nimbrel::testing::runTask(manager.stopMonitoring()); }
    // Delivers a path state as the provider would, and lets the manager handle it.
    void deliver(const NetworkPathState& state)
    {
        paths->simulatePathUpdate(state);
        // Without this, the checks that follow could run before the manager has applied the state.
        settle();
    }
};

} // namespace

TEST_F(NetworkPathManagerTest, StartsOnceAndStopsOnlyWhatRuns)
{
    // Stopping an idle manager must not reach the provider, so the cancel count stays 0.
    nimbrel::testing::runTask(manager.stopMonitoring());
    EXPECT_EQ(paths->cancelCount(), 0);

    start();
    start();
    // The second start finds the manager running and doesn't start the provider again.
    EXPECT_EQ(paths->startCount(), 1);
    EXPECT_TRUE(manager.isMonitoring());
    EXPECT_TRUE(manager.isSamplingTaskActive());
    // The start sampled once; the initial path is unsatisfied, so nothing was chosen.
    EXPECT_EQ(counters->callCount(), 1);
    EXPECT_EQ(manager.currentSelectionResult(), Result::noActivePath());
}

TEST_F(NetworkPathManagerTest, AStopEndsEveryStreamAndKeepsThePathState)
{
    start();
    deliver(NetworkPathState::satisfiedWiFi());
    // Both streams are opened while values exist, and left unread, so that each still holds its
    // first element when the stop comes.
    auto pathStream = manager.pathStateStream();
    auto snapshotStream = manager.snapshotStream();
    ASSERT_TRUE(manager.currentSnapshot().has_value());

    stop();
    EXPECT_FALSE(manager.isMonitoring());
    EXPECT_FALSE(manager.isSamplingTaskActive());
    EXPECT_EQ(manager.currentSnapshot(), std::nullopt);
    EXPECT_EQ(manager.currentSelectionResult(), Result::noActivePath());
    // Unlike the snapshot and the selection, the last path state outlives the stop.
    EXPECT_EQ(manager.currentPathState(), NetworkPathState::satisfiedWiFi());
    EXPECT_EQ(paths->cancelCount(), 1);
    // Both first elements, then the end.
    EXPECT_EQ(nextWithin(pathStream)->value(), NetworkPathState::satisfiedWiFi());
    EXPECT_TRUE(nextWithin(snapshotStream)->has_value());
    EXPECT_TRUE(hasEnded(pathStream));
    EXPECT_TRUE(hasEnded(snapshotStream));
}

TEST_F(NetworkPathManagerTest, PathChangesAreLoggedPassedOnAndSampled)
{
    start();
    auto pathStream = manager.pathStateStream();
    auto snapshotStream = manager.snapshotStream();
    // A new path stream opens with the current state. Reading it here makes the next element the
    // change itself.
    const auto initial = nextWithin(pathStream);
    ASSERT_TRUE(initial && *initial);
    EXPECT_EQ(**initial, NetworkPathState::unsatisfied());
    // Drops what the start logged, so the next check can demand exactly one message.
    logs.clear();

    deliver(NetworkPathState::satisfiedWiFi());
    EXPECT_EQ(logs.messages("nimbrel.network"),
              std::vector<std::string>{"Network path transitioned to satisfied (en0)."});
    EXPECT_EQ(logs.entries().at(0).type, QtInfoMsg);
    const auto changed = nextWithin(pathStream);
    ASSERT_TRUE(changed && *changed);
    EXPECT_EQ(**changed, NetworkPathState::satisfiedWiFi());
    const auto snapshot = nextWithin(snapshotStream);
    ASSERT_TRUE(snapshot && *snapshot);
    EXPECT_EQ((*snapshot)->interface(), NetworkInterface("en0", 1, Type::wifi, true));
    EXPECT_EQ((*snapshot)->receivedBytes(), 1000u);
    // The path names en0 and a usable en0 record exists, so the choice is by name and not by type
    // or fallback.
    EXPECT_EQ(manager.currentSelectionResult().reason(),
              NetworkInterfaceSelector::SelectionReason::activePathInterface);

    // The same state again changes nothing: no log, no element, no sample.
    const auto calls = counters->callCount();
    logs.clear();
    deliver(NetworkPathState::satisfiedWiFi());
    EXPECT_TRUE(logs.entries().empty());
    EXPECT_EQ(counters->callCount(), calls);
    EXPECT_EQ(pathStream.bufferedCount(), 0u);

    deliver(NetworkPathState::unsatisfied());
    EXPECT_EQ(
        logs.messages("nimbrel.network"),
        std::vector<std::string>{
            "Network path transitioned to unsatisfied (previous: satisfied). Baseline cleared."});
    EXPECT_EQ(manager.currentSnapshot(), std::nullopt);
    EXPECT_EQ(manager.currentSelectionResult(), Result::noActivePath());
    const auto lost = nextWithin(pathStream);
    ASSERT_TRUE(lost && *lost);
    EXPECT_EQ(**lost, NetworkPathState::unsatisfied());
    // The counters are read even though the path is gone; the reading just yields no snapshot.
    EXPECT_EQ(counters->callCount(), calls + 1) << "the change is followed by one sample";
    settle();
    EXPECT_EQ(snapshotStream.bufferedCount(), 0u) << "no snapshot without a path";
}

TEST_F(NetworkPathManagerTest, AFailedReadingIsLoggedAndRetriedEachSecond)
{
    start();
    deliver(NetworkPathState::satisfiedWiFi());
    // Set only after a good sample, so there is a snapshot and a selection for the failure to
    // replace.
    counters->setError(NetworkInterfaceProviderError::enumerationFailed(EPERM));
    logs.clear();
    const auto calls = counters->callCount();
    for (int second = 0; second < 2; ++second) {
        // A tick succeeds only while a sleep is pending. The second one therefore shows that a
        // failed reading doesn't end the sampling loop.
        ASSERT_TRUE(ticker->tick());
        settle();
    }
    EXPECT_EQ(counters->callCount(), calls + 2);

    const std::string description =
        NetworkInterfaceProviderError::enumerationFailed(EPERM).description();
    EXPECT_EQ(manager.currentSelectionResult(), Result::enumerationFailed(description));
    EXPECT_EQ(manager.currentSnapshot(), std::nullopt);
    const auto messages = logs.messages("nimbrel.network");
    // Only a lower bound: two failed readings leave at least two messages, and the first must be
    // the failure.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front(), "Interface statistics retrieval failed: " + description);
    EXPECT_EQ(logs.entries().front().type, QtWarningMsg);
}

TEST_F(NetworkPathManagerTest, SamplesOnceASecondWhileMonitoringAndNeverWhileIdle)
{
    start();
    deliver(NetworkPathState::satisfiedWiFi());
    auto snapshots = manager.snapshotStream();
    ASSERT_TRUE(nextWithin(snapshots)->has_value()); // the current one
    EXPECT_EQ(ticker->lastInterval(), std::chrono::seconds(1));
    // The count goes from 1000 to 2000 after the current snapshot was read, so an element with
    // 2000 can come only from the sample on the tick.
    counters->setStatistics({en0(2000)});
    const auto calls = counters->callCount();
    ASSERT_TRUE(ticker->tick());
    const auto next = nextWithin(snapshots);
    ASSERT_TRUE(next && *next) << "no sample on the tick";
    EXPECT_EQ((*next)->receivedBytes(), 2000u);
    EXPECT_EQ(counters->callCount(), calls + 1);
    settle();
    EXPECT_TRUE(ticker->isScheduled()) << "asleep again until the next tick";

    stop();
    EXPECT_FALSE(ticker->isScheduled()) << "the stop ends the sleep";
    settle();
    // With no sleep pending there is nothing to wake, and the call count below stays where the
    // single tick left it.
    EXPECT_FALSE(ticker->tick());
    EXPECT_EQ(counters->callCount(), calls + 1);

    // A new run sleeps again; the old one's loop is gone.
    start();
    settle();
    EXPECT_TRUE(ticker->isScheduled());
}

TEST_F(NetworkPathManagerTest, UpdatesOfAnotherRunAreDropped)
{
    start();
    const auto firstRun = manager.currentSessionID();
    // Calls the handler directly with a number that isn't the current run's, which a delivery
    // through the mock can't do.
    nimbrel::testing::runTask(
        manager.handlePathUpdate(NetworkPathState::satisfiedWiFi(), firstRun + 7));
    EXPECT_EQ(manager.currentPathState(), NetworkPathState::unsatisfied());

    stop();
    start();
    EXPECT_NE(manager.currentSessionID(), firstRun);
    // The manager is monitoring again, yet an update bearing the first run's number is still
    // dropped. The same state with the current number is accepted below, so the number alone
    // decides.
    nimbrel::testing::runTask(
        manager.handlePathUpdate(NetworkPathState::satisfiedWiFi(), firstRun));
    EXPECT_EQ(manager.currentPathState(), NetworkPathState::unsatisfied());
    nimbrel::testing::runTask(
        manager.handlePathUpdate(NetworkPathState::satisfiedWiFi(), manager.currentSessionID()));
    EXPECT_EQ(manager.currentPathState(), NetworkPathState::satisfiedWiFi());
    EXPECT_TRUE(manager.isSamplingTaskActive());
}

TEST_F(NetworkPathManagerTest, LateSubscribersGetTheCurrentValuesFirst)
{
    start();
    deliver(NetworkPathState::satisfiedWiFi());
    auto snapshots = manager.snapshotStream();
    const auto first = nextWithin(snapshots);
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(**first, *manager.currentSnapshot());
    // Hides the fixture's provider of the same name from here on.
    auto paths = manager.pathStateStream();
    EXPECT_EQ(nextWithin(paths)->value(), NetworkPathState::satisfiedWiFi());
}

TEST_F(NetworkPathManagerTest, ADroppedSubscriberIsForgotten)
{
    start();
    {
        auto dropped = manager.snapshotStream();
        auto alsoDropped = manager.pathStateStream();
        EXPECT_EQ(manager.subscriberCount(), 2u);
    }
    // The manager may learn of the dropped streams only once the event loop has run, so the count
    // is checked after settling.
    settle();
    EXPECT_EQ(manager.subscriberCount(), 0u);
}

TEST_F(NetworkPathManagerTest, StreamsReadWhileIdleWaitForTheNextRun)
{
    // The local name hides the fixture's provider, but deliver() is a member and still reaches the
    // provider.
    auto paths = manager.pathStateStream();
    auto snapshots = manager.snapshotStream();
    EXPECT_EQ(nextWithin(paths)->value(), NetworkPathState::unsatisfied());
    EXPECT_EQ(snapshots.bufferedCount(), 0u) << "no snapshot is held yet";

    start();
    deliver(NetworkPathState::satisfiedEthernet());
    // The initial state was read before the start, and the start adds no element of its own, so
    // the next one is the delivered state.
    EXPECT_EQ(nextWithin(paths)->value(), NetworkPathState::satisfiedEthernet());
    stop();
    EXPECT_TRUE(hasEnded(paths));
}

// Path updates delivered from the monitor thread in quick succession are applied in the order
// they were delivered, so the last one is the one in force.
TEST_F(NetworkPathManagerTest, PathUpdatesApplyInDeliveryOrder)
{
    start();
    std::thread monitor([this] {
        // Even steps deliver Wi-Fi and odd ones unsatisfied, so step 199 leaves unsatisfied.
        // Ethernet comes once, at the very end; if any earlier update were applied after it, the
        // final check would see another state.
        for (int i = 0; i < 200; ++i) {
            paths->simulatePathUpdate(i % 2 ? NetworkPathState::unsatisfied()
                                            : NetworkPathState::satisfiedWiFi());
        }
        paths->simulatePathUpdate(NetworkPathState::satisfiedEthernet());
    });
    // All 201 deliveries are made before the manager's work is allowed to settle.
    monitor.join();
    settle(50);
    EXPECT_EQ(manager.currentPathState(), NetworkPathState::satisfiedEthernet());
}

TEST(MockPathMonitorProvider, CountsAndDeliversToTheNewestHandlerOnly)
{
    MockPathMonitorProvider provider;
    int first = 0;
    int second = 0;
    provider.startMonitoring(nullptr, [&](const NetworkPathState&) { ++first; });
    provider.startMonitoring(nullptr, [&](const NetworkPathState&) { ++second; });
    provider.cancelMonitoring();
    EXPECT_EQ(provider.startCount(), 2);
    EXPECT_EQ(provider.cancelCount(), 1);
    EXPECT_FALSE(provider.isRunning());
    // After the cancel neither handler may run, though two were registered and only one cancel was
    // made.
    provider.simulatePathUpdate(NetworkPathState::satisfiedWiFi());
    EXPECT_EQ(first + second, 0);

    provider.startMonitoring(nullptr, [&](const NetworkPathState&) { ++second; });
    // Only the handler of the latest start is called, so the second counter reaches 1 and the
    // first stays at 0.
    provider.simulatePathUpdate(NetworkPathState::satisfiedWiFi());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(provider.isRunning());
}
