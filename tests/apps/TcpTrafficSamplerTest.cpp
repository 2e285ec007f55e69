// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/TcpTrafficSampler.h"

#include "apps/MockApplicationIdentifier.h"
#include "apps/MockTcpSockets.h"

#include <map>

#include <gtest/gtest.h>

using namespace nimbrel;

namespace {

TcpSocketSample socket(std::uint64_t cookie, std::uint64_t cgroup, std::uint64_t received = 0,
                       std::uint64_t sent = 0)
{
    TcpSocketSample sample;
    sample.cookie = cookie;
    sample.cgroupId = cgroup;
    sample.uid = 1000;
    sample.inode = static_cast<std::uint32_t>(cookie);
    sample.localPort = static_cast<std::uint16_t>(40000 + cookie);
    sample.bytesReceived = received;
    sample.bytesSent = sent;
    return sample;
}

// Each application's received and sent bytes in one sample, by name.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>
byName(const std::vector<ApplicationBytes>& bytes)
{
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> names;
    for (const auto& each : bytes) {
        names[each.application.name] = {each.received, each.sent};
    }
    return names;
}

using Bytes = std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>;

class TcpTrafficSamplerTest : public ::testing::Test {
protected:
    MockTcpSockets sockets;
    MockApplicationIdentifier identifier;
    std::uint64_t clock = 0;
    TcpTrafficSampler sampler{sockets, identifier, 5, [this] {
                                  return clock;
                              }};
};

} // namespace

// What was there before the first sample is where counting starts; then each second gives what
// each application's sockets carried, two sockets of one application added, loopback left out.
TEST_F(TcpTrafficSamplerTest, EachSampleGivesWhatEachApplicationCarried)
{
    sockets.open(socket(1, 7, 5'000'000, 20'000));
    sockets.open(socket(2, 7, 1'000, 1'000));
    sockets.open(socket(3, 8));
    TcpSocketSample loopback = socket(4, 9);
    loopback.loopback = true;
    sockets.open(loopback);
    EXPECT_TRUE(sampler.sample().empty());

    sockets.carry(1, 400, 10);
    sockets.carry(2, 100, 0);
    sockets.carry(3, 0, 50);
    sockets.carry(4, 1'000'000, 1'000'000);
    EXPECT_EQ(byName(sampler.sample()), (Bytes{{"app7", {500, 10}}, {"app8", {0, 50}}}));
    EXPECT_TRUE(sampler.sample().empty()) << "nothing carried, nothing shown";
    EXPECT_EQ(identifier.identifyCalls, 3) << "each socket is named once";
    EXPECT_EQ(sampler.socketCount(), 3u);
}

// The table is walked every fifth sample and the known sockets found again in between; a socket
// quiet for ten samples is left to the walks, which still count what it carried.
TEST_F(TcpTrafficSamplerTest, WalksNowAndThenAndLooksUpOnlyWhatMoves)
{
    sockets.open(socket(1, 7));
    sockets.open(socket(2, 8));
    sampler.sample();
    std::uint64_t quietTotal = 0;
    for (int second = 1; second <= 30; ++second) {
        sockets.carry(1, 1'000, 0);
        if (second == 22) {
            sockets.carry(2, 3'000, 0);
        }
        const auto bytes = byName(sampler.sample());
        EXPECT_EQ(bytes.at("app7").first, 1'000u) << second;
        if (bytes.contains("app8")) {
            quietTotal += bytes.at("app8").first;
            EXPECT_EQ(second % 5, 0) << "a quiet socket's news comes with a walk";
        }
    }
    EXPECT_EQ(quietTotal, 3'000u);
    EXPECT_EQ(sockets.discoverCalls, 7);
    EXPECT_EQ(sockets.lookUpCalls, 24);
    // 24 look-ups of the busy socket; the quiet one in the first 10 of its quiet samples, again
    // after the walk at 25 that found its bytes.
    EXPECT_LT(sockets.lookedUp, 24u + 16u);
}

// A socket that opened since the last walk brings all it carried; one that opened and closed
// between two walks is known by its farewell alone: it belongs to the listener on its port when
// there is one, else to the short connections. Each byte is counted once, however a socket
// leaves.
TEST_F(TcpTrafficSamplerTest, OpeningsAndClosingsCountEachByteOnce)
{
    TcpSocketSample listener = socket(10, 5);
    listener.listening = true;
    listener.localPort = 8080;
    sockets.open(listener);
    sockets.open(socket(1, 7));
    sampler.sample();

    // Opened and closed between walks: an accepted one on the listener's port, and a client.
    TcpSocketSample accepted = socket(11, 0, 200, 7'000);
    accepted.localPort = 8080;
    sockets.open(accepted);
    sockets.close(11);
    sockets.open(socket(12, 7, 900, 90));
    sockets.close(12);
    TcpSocketSample loopback = socket(13, 7, 5, 5);
    loopback.loopback = true;
    sockets.open(loopback);
    sockets.close(13);
    EXPECT_EQ(byName(sampler.sample()),
              (Bytes{{"app5", {200, 7'000}}, {applicationgroups::shortConnections, {900, 90}}}));

    // Opened since the walk and found by the next: everything it carried.
    sockets.open(socket(2, 8, 64'000, 600));
    Bytes total;
    for (int second = 2; second <= 5; ++second) {
        for (const auto& [name, counts] : byName(sampler.sample())) {
            total[name].first += counts.first;
            total[name].second += counts.second;
        }
    }
    EXPECT_EQ(total, (Bytes{{"app8", {64'000, 600}}}));

    // A known socket's last bytes come with its farewell, even when a look-up missed it first.
    sockets.carry(1, 300, 0);
    sockets.close(1);
    sockets.carry(2, 50, 0);
    EXPECT_EQ(byName(sampler.sample()), (Bytes{{"app7", {300, 0}}, {"app8", {50, 0}}}));
    EXPECT_TRUE(sampler.sample().empty());
    // A socket whose farewell is lost is followed no longer.
    sockets.close(2, false);
    sampler.sample();
    EXPECT_EQ(sampler.socketCount(), 0u);
}

// The farewell that comes after a look-up no longer found the socket still counts, once.
TEST_F(TcpTrafficSamplerTest, ALateFarewellCountsOnce)
{
    sockets.open(socket(1, 7));
    sampler.sample();
    sockets.carry(1, 1'000, 0);
    // Closed, but its farewell is heard a moment later, after the look-up.
    TcpSocketSample last = socket(1, 0, 1'500, 0);
    sockets.close(1, false);
    EXPECT_TRUE(sampler.sample().empty());
    sockets.open(last);
    sockets.close(1);
    EXPECT_EQ(byName(sampler.sample()), (Bytes{{"app7", {1'500, 0}}}));
    EXPECT_TRUE(sampler.sample().empty());
}

// A walk that fails keeps what is known; the next finds the bytes.
TEST_F(TcpTrafficSamplerTest, AFailedWalkLosesNothing)
{
    sockets.open(socket(1, 7));
    sampler.sample();
    for (int second = 1; second < 5; ++second) {
        sampler.sample();
    }
    sockets.carry(1, 2'000, 0);
    sockets.failNextDiscovery();
    EXPECT_TRUE(sampler.sample().empty());
    EXPECT_EQ(byName(sampler.sample()), (Bytes{{"app7", {2'000, 0}}}));
}

// Where finding the busy sockets again costs more than a walk, the table is walked each second
// instead, and counts the same; once fewer are busy, they are found again.
TEST_F(TcpTrafficSamplerTest, WalksInsteadWhereFindingAgainCostsMore)
{
    // A walk costs 1 ms; finding a socket again 2 µs: 500 busy sockets would cost as much.
    sockets.setCosts(&clock, 1'000'000, 2'000);
    for (std::uint64_t cookie = 1; cookie <= 800; ++cookie) {
        sockets.open(socket(cookie, cookie % 2));
    }
    sampler.sample();
    std::uint64_t total = 0;
    for (int second = 0; second < 10; ++second) {
        for (std::uint64_t cookie = 1; cookie <= 800; ++cookie) {
            sockets.carry(cookie, 10, 0);
        }
        for (const auto& each : sampler.sample()) {
            total += each.received;
        }
    }
    EXPECT_EQ(total, 800u * 10 * 10);
    EXPECT_EQ(sockets.lookUpCalls, 1) << "once, to learn what finding again costs";
    EXPECT_EQ(sockets.discoverCalls, 10);

    // Only a hundred stay busy: finding them again is the cheaper way.
    for (int second = 0; second < 30; ++second) {
        for (std::uint64_t cookie = 1; cookie <= 100; ++cookie) {
            sockets.carry(cookie, 10, 0);
        }
        sampler.sample();
    }
    const int lookUps = sockets.lookUpCalls;
    const int walks = sockets.discoverCalls;
    for (int second = 0; second < 10; ++second) {
        for (std::uint64_t cookie = 1; cookie <= 100; ++cookie) {
            sockets.carry(cookie, 10, 0);
        }
        sampler.sample();
    }
    EXPECT_EQ(sockets.lookUpCalls - lookUps, 8);
    EXPECT_EQ(sockets.discoverCalls - walks, 2) << "one walk in five";
}
