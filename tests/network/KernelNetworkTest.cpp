// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The path monitor and the counter provider against the real kernel, in a network namespace of
// this test process with peers in a second namespace. Needs root.
#include "network/MockSampleTicker.h"
#include "network/NetworkPathManager.h"
#include "network/linux/SystemNetworkInterfaceProvider.h"
#include "support/AsyncTesting.h"
#include "support/DiscardTarget.h"
#include "support/LogCapture.h"
#include "support/NetworkNamespace.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

#include <unistd.h>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::DiscardTarget;
using nimbrel::testing::LogCapture;
using nimbrel::testing::NetworkNamespace;
using nimbrel::testing::nextWithin;
using nimbrel::testing::PeerNamespace;
using nimbrel::testing::runTask;
using Status = NetworkPathState::ConnectivityStatus;

namespace {

// Runs the path manager and the interface provider against real links, routes and rules, which the
// tests set up and alter with ip commands. SetUp skips the test where namespaces are unavailable
// and otherwise creates only the peer namespace, so a test adds its own pairs and routes. The path
// tests share one order: add the pair, add the default route, start monitoring, open the path
// stream, wait until veth0 is active, and only then send traffic or change the network and read
// the result. The provider tests take readings directly, without a monitor.
class KernelNetworkTest : public ::testing::Test {
protected:
    PeerNamespace peers{"nimbrel-peer-" + std::to_string(::getpid()), "10.200"};

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so the peer namespace is not created, and GoogleTest then
        // leaves out the test body.
        if (const auto reason = NetworkNamespace::unavailableReason()) {
            GTEST_SKIP() << *reason;
        }
        ASSERT_TRUE(peers.create());
    }

    // Void because ASSERT_TRUE returns from the function it stands in; a failure ends this helper,
    // not the test that called it.
    void addPair(const std::string& local, int subnet)
    {
        ASSERT_TRUE(peers.addPair(local, subnet));
    }

    // Needs the pair veth0 on subnet 1 to exist already, since the kernel refuses a gateway it
    // cannot reach.
    static bool routeDefaultThroughVeth0()
    {
        return NetworkNamespace::ip(
            {"route", "add", "default", "via", "10.200.1.2", "dev", "veth0"});
    }

    // Reads path states until one matches; the last one read otherwise.
    static std::optional<NetworkPathState>
    waitForPath(AsyncStream<NetworkPathState>& stream,
                const std::function<bool(const NetworkPathState&)>& wanted)
    {
        // Stays empty if no state arrives at all. Because a state that does not match can also be
        // returned, callers that go on to use the result test it again.
        std::optional<NetworkPathState> last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            // Short waits let the loop look at the deadline again. A wait begun just before it can
            // still run its course, so the whole takes up to about 5.5 seconds.
            const auto next = nextWithin(stream, std::chrono::milliseconds(500));
            // The optional is nested: neither a wait without an answer nor an answer without a
            // state ends the loop, only the deadline or a match does.
            if (next && *next) {
                last = **next;
                if (wanted(*last)) {
                    return last;
                }
            }
        }
        return last;
    }

    static bool isActive(const NetworkPathState& state, const std::string& name)
    {
        return state.status() == Status::satisfied && state.activeInterfaceName() == name;
    }

    static void sendUdp(const char* address, int datagrams, std::size_t size)
    {
        const DiscardTarget target(address);
        ASSERT_TRUE(target.isOpen());
        for (int i = 0; i < datagrams; ++i) {
            ASSERT_TRUE(target.send(size));
        }
    }
};

} // namespace

TEST_F(KernelNetworkTest, DefaultRouteMakesASatisfiedPathWhoseCountersGrow)
{
    addPair("veth0", 1);
    ASSERT_TRUE(routeDefaultThroughVeth0());

    // The kernel is real; the seconds between samples are ticked by hand.
    const auto ticker = std::make_shared<MockSampleTicker>();
    NetworkPathManager manager(nullptr, nullptr, {}, NetworkPathState::unsatisfied(), ticker);
    runTask(manager.startMonitoring());
    auto paths = manager.pathStateStream();
    const auto path = waitForPath(paths, [](const auto& s) { return isActive(s, "veth0"); });
    ASSERT_TRUE(path && isActive(*path, "veth0"));
    EXPECT_EQ(path->activeInterfaceType(), NetworkInterface::InterfaceType::virtual_);
    EXPECT_EQ(path->availableInterfaces().front().name(), "veth0") << "the active one comes first";

    auto snapshots = manager.snapshotStream();
    std::optional<NetworkSnapshot> before;
    // The baseline must be taken before the first datagram goes out, or part of the traffic would
    // be missing from the difference. The loop cannot spin: an absent snapshot ends the test, and
    // a present one fills the variable.
    while (!before) {
        const auto next = nextWithin(snapshots);
        ASSERT_TRUE(next && *next) << "no snapshot";
        before = **next;
    }
    ASSERT_EQ(before->interface()->name(), "veth0");

    constexpr int datagrams = 100;
    constexpr std::size_t size = 1000;
    sendUdp("10.200.1.2", datagrams, size);

    std::uint64_t sent = 0;
    // The target is 100 * 1000 = 100,000 bytes. The first sample may not show all of it yet, so up
    // to five are taken, one for each tick, and the loop ends at the first that does.
    for (int tick = 0; tick < 5 && sent < datagrams * size; ++tick) {
        ASSERT_TRUE(ticker->tick());
        const auto next = nextWithin(snapshots);
        ASSERT_TRUE(next && *next);
        // The difference is always taken from the fixed baseline, so it is a running total and
        // must not be summed over the ticks.
        sent = (*next)->transmittedBytes() - before->transmittedBytes();
    }
    // At least, not exactly: the interface also counts the headers of each datagram and whatever
    // else crosses the link.
    EXPECT_GE(sent, datagrams * size);
    runTask(manager.stopMonitoring());
}

TEST_F(KernelNetworkTest, LosingTheDefaultRouteMakesThePathUnsatisfied)
{
    addPair("veth0", 1);
    ASSERT_TRUE(routeDefaultThroughVeth0());
    LogCapture logs;
    NetworkPathManager manager;
    runTask(manager.startMonitoring());
    auto paths = manager.pathStateStream();
    ASSERT_TRUE(waitForPath(paths, [](const auto& s) { return isActive(s, "veth0"); }));

    // Drops the messages of the start, so that the search below finds only what the loss of the
    // route logged.
    logs.clear();
    // The link itself stays up with its address; losing the route alone must end the path.
    ASSERT_TRUE(NetworkNamespace::ip({"route", "del", "default"}));
    const auto lost = waitForPath(paths, [](const auto& s) { return !s.isConnected(); });
    ASSERT_TRUE(lost && !lost->isConnected());
    EXPECT_EQ(lost->activeInterfaceName(), std::nullopt);
    // No snapshot may outlive the path: once the unsatisfied state can be read, the old one must
    // be gone.
    EXPECT_EQ(manager.currentSnapshot(), std::nullopt);
    const auto messages = logs.messages("nimbrel.network");
    EXPECT_NE(
        std::find(
            messages.begin(), messages.end(),
            "Network path transitioned to unsatisfied (previous: satisfied). Baseline cleared."),
        messages.end());
}

// As policy-routing VPN clients set it up: a rule sends everything to a table of its own whose
// default route leaves through the tunnel.
TEST_F(KernelNetworkTest, PolicyRoutingDecidesTheActiveInterface)
{
    addPair("veth0", 1);
    addPair("tunnel0", 2);
    ASSERT_TRUE(routeDefaultThroughVeth0());
    NetworkPathManager manager;
    runTask(manager.startMonitoring());
    auto paths = manager.pathStateStream();
    ASSERT_TRUE(waitForPath(paths, [](const auto& s) { return isActive(s, "veth0"); }));

    // The route in table 100 has no effect until the rule below sends lookups there. The default
    // route through veth0 stays in the main table all the while.
    ASSERT_TRUE(NetworkNamespace::ip(
        {"route", "add", "default", "via", "10.200.2.2", "dev", "tunnel0", "table", "100"}));
    // Priority 100 comes before the main table's rule at 32766, so this table is asked first.
    ASSERT_TRUE(NetworkNamespace::ip({"rule", "add", "priority", "100", "lookup", "100"}));
    const auto routed = waitForPath(paths, [](const auto& s) { return isActive(s, "tunnel0"); });
    ASSERT_TRUE(routed && isActive(*routed, "tunnel0"));

    // Only the rule goes; the route in table 100 remains but is no longer consulted, and the main
    // table decides again.
    ASSERT_TRUE(NetworkNamespace::ip({"rule", "del", "priority", "100"}));
    const auto back = waitForPath(paths, [](const auto& s) { return isActive(s, "veth0"); });
    ASSERT_TRUE(back && isActive(*back, "veth0"));
}

// As container tools do: thousands of links come and go in bursts beside the measured one. Dumps
// that the churn interrupts say nothing about the path, which never changed.
TEST_F(KernelNetworkTest, ABurstOfUnrelatedLinksLeavesThePathAlone)
{
    addPair("veth0", 1);
    ASSERT_TRUE(routeDefaultThroughVeth0());
    NetworkPathManager manager;
    runTask(manager.startMonitoring());
    auto paths = manager.pathStateStream();
    ASSERT_TRUE(waitForPath(paths, [](const auto& s) { return isActive(s, "veth0"); }));

    nimbrel::testing::TemporaryDirectory folder;
    const auto batch = folder.path() / "churn";
    // 4000 links in four bursts of 500 veth pairs. Each pair's peer lies in a namespace of its
    // own, whose end takes all our ends with it at once, as a container's does; deleting them one
    // by one would only make the test slower (the kernel waits a grace period for each). The
    // kernel ends a namespace later, so each burst has names of its own.
    std::string commands;
    std::vector<std::string> churnNamespaces;
    for (int burst = 0; burst < 4; ++burst) {
        const std::string name =
            "nimbrel-churn-" + std::to_string(::getpid()) + "-" + std::to_string(burst);
        churnNamespaces.push_back(name);
        commands += "netns add " + name + "\n";
        for (int i = 0; i < 500; ++i) {
            const std::string link = std::to_string(burst) + "x" + std::to_string(i);
            commands += "link add churn" + link + " type veth peer name churnp" + link + " netns " +
                        name + "\n";
        }
        commands += "netns del " + name + "\n";
    }
    nimbrel::testing::writeText(batch, commands);
    const bool churned = NetworkNamespace::ip({"-batch", batch.string()});
    if (!churned) {
        for (const auto& name : churnNamespaces) {
            NetworkNamespace::ip({"netns", "del", name});
        }
    }
    ASSERT_TRUE(churned);

    int states = 0;
    for (;;) {
        const auto next = nextWithin(paths, std::chrono::milliseconds(1000));
        if (!next || !*next) {
            break;
        }
        ++states;
        EXPECT_TRUE(isActive(**next, "veth0"))
            << "state " << states << ": " << (**next).activeInterfaceName().value_or("no path");
    }
    EXPECT_TRUE(isActive(manager.currentPathState(), "veth0"));
    runTask(manager.stopMonitoring());
    // The read that waited in vain ends with the stream; let it finish before the test does.
    nimbrel::testing::settle();
}

TEST_F(KernelNetworkTest, ARecreatedInterfaceHasANewIndex)
{
    SystemNetworkInterfaceProvider provider;
    // Takes a new reading on each call, from the same provider, so whatever the provider keeps
    // between readings has to follow the deletion and the new link.
    auto indexOf = [&](const std::string& name) -> std::optional<std::uint32_t> {
        for (const auto& record : provider.readStatistics()) {
            if (record.name() == name) {
                return record.index();
            }
        }
        return std::nullopt;
    };
    addPair("again0", 3);
    const auto first = indexOf("again0");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(NetworkNamespace::ip({"link", "del", "again0"}));
    EXPECT_EQ(indexOf("again0"), std::nullopt);
    // Deleting one end of a veth pair removes the other as well, so the same name and subnet are
    // free again. Only the index then tells the new link from the old.
    addPair("again0", 3);
    const auto second = indexOf("again0");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
}

TEST_F(KernelNetworkTest, BothReadingsAgreeAndShareOneInstant)
{
    addPair("veth0", 1);
    SystemNetworkInterfaceProvider provider;
    const auto cached = provider.readStatistics();
    const auto fresh = SystemNetworkInterfaceProvider::readSystemInterfaceStatistics();
    // Fatal, because the loop below uses the positions of one list to index the other.
    ASSERT_EQ(cached.size(), fresh.size());
    for (std::size_t i = 0; i < cached.size(); ++i) {
        EXPECT_EQ(cached[i].name(), fresh[i].name());
        EXPECT_EQ(cached[i].index(), fresh[i].index());
        EXPECT_EQ(cached[i].type(), fresh[i].type());
        EXPECT_EQ(cached[i].isUp(), fresh[i].isUp());
        // Compared within one reading only; the second reading was taken later and has a time of
        // its own.
        EXPECT_EQ(cached[i].monotonicTimeNanoseconds(), cached.front().monotonicTimeNanoseconds());
    }
    const auto lo =
        std::find_if(cached.begin(), cached.end(), [](const auto& r) { return r.name() == "lo"; });
    ASSERT_NE(lo, cached.end());
    EXPECT_TRUE(lo->isLoopback());
    EXPECT_EQ(lo->type(), NetworkInterface::InterfaceType::loopback);
    const auto veth = std::find_if(cached.begin(), cached.end(),
                                   [](const auto& r) { return r.name() == "veth0"; });
    ASSERT_NE(veth, cached.end());
    EXPECT_TRUE(veth->isVirtual());
    // A veth runs only while its peer is up as well, so this also depends on both ends having been
    // brought up.
    EXPECT_TRUE(veth->isUsable());

    // The asynchronous reading gives the same links.
    const auto async = runTask(provider.currentInterfaceStatistics());
    EXPECT_EQ(async.size(), cached.size());
}
