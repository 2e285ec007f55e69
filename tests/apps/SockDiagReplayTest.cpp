// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// A dump of TCP sockets and the farewells of closing ones, recorded from a real kernel
// (tests/apps/replies), replayed datagram by datagram as the socket hands them over, and cut
// short.
#include "apps/linux/SockDiagMessages.h"
#include "base/linux/NetlinkReply.h"
#include "support/RecordedReply.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

using namespace nimbrel;
using namespace nimbrel::netlink;

namespace {

using Buffer = std::vector<std::byte>;

// What the recorded replies answered.
constexpr std::uint32_t recordedSequence = 1;
constexpr std::uint32_t recordedPort = 14080;

Buffer recorded(const std::string& name)
{
    return nimbrel::testing::recordedReply(NIMBREL_REPLIES_DIR, name);
}

// The sockets of the datagrams, read as a dump's answer; the reader's result of each.
std::vector<TcpSocketSample> replay(const std::vector<Buffer>& datagrams, std::vector<int>& results,
                                    bool& finished)
{
    ReplyReader reader(recordedSequence, recordedPort, true);
    std::vector<TcpSocketSample> sockets;
    for (const Buffer& datagram : datagrams) {
        results.push_back(reader.read(datagram, [&](const Message& message) {
            if (message.type == sockdiag::byFamily) {
                if (auto socket = sockdiag::parseTcpSocket(message.payload)) {
                    sockets.push_back(*socket);
                }
            }
        }));
    }
    finished = reader.finished();
    return sockets;
}

} // namespace

// The listening socket and both ends of the connection, each with its own bytes; the dump ends.
TEST(SockDiagReplay, ReadsEachSocketOfARecordedDump)
{
    std::vector<int> results;
    bool finished = false;
    const auto sockets =
        replay({recorded("tcp-dump-0.bin"), recorded("tcp-dump-1.bin")}, results, finished);
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    EXPECT_TRUE(finished);
    ASSERT_EQ(sockets.size(), 3u);
    const auto carried = [&](std::uint64_t sentBytes, std::uint64_t receivedBytes) {
        return std::count_if(sockets.begin(), sockets.end(), [&](const TcpSocketSample& socket) {
            return socket.bytesSent == sentBytes && socket.bytesReceived == receivedBytes;
        });
    };
    // The connecting end counts its SYN as a byte sent.
    EXPECT_EQ(carried(5'001, 700), 1);
    EXPECT_EQ(carried(700, 5'000), 1);
    EXPECT_EQ(carried(0, 0), 1) << "the listening socket";
    for (const auto& socket : sockets) {
        EXPECT_TRUE(socket.loopback);
        EXPECT_EQ(socket.uid, 0u);
        EXPECT_NE(socket.cookie, 0u);
        EXPECT_NE(socket.inode, 0u);
    }
}

// A datagram cut anywhere gives no socket it cannot read whole and never reads past its end.
TEST(SockDiagReplay, ADatagramCutShortGivesOnlyWholeSockets)
{
    const Buffer whole = recorded("tcp-dump-0.bin");
    std::vector<int> wholeResults;
    bool wholeFinished = false;
    const auto all = replay({whole}, wholeResults, wholeFinished);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        std::vector<int> results;
        bool finished = false;
        const auto sockets = replay(
            {Buffer(whole.begin(), whole.begin() + static_cast<long>(size))}, results, finished);
        for (const auto& socket : sockets) {
            EXPECT_NE(std::find(all.begin(), all.end(), socket), all.end()) << size;
        }
        EXPECT_FALSE(finished) << size;
        EXPECT_TRUE(results[0] == 0 || results[0] == EBADMSG) << size << ": " << results[0];
    }
}

namespace {

// The sockets of farewell datagrams, read as the destroy group's notifications are.
std::vector<TcpSocketSample> farewells(const std::vector<Buffer>& datagrams)
{
    std::vector<TcpSocketSample> sockets;
    for (const Buffer& datagram : datagrams) {
        (void)forEachMessage(datagram, [&](std::uint16_t type, std::uint16_t, std::uint32_t,
                                           std::uint32_t, Bytes payload) {
            if (type == sockdiag::byFamily) {
                if (auto socket = sockdiag::parseTcpSocket(payload)) {
                    sockets.push_back(*socket);
                }
            }
            return true;
        });
    }
    return sockets;
}

} // namespace

// Each closing socket's last counts, its FIN counted as a byte each way, and its local port, but
// nothing of its owner: the accepted end shares its port with its listener, the one thing that
// tells whose it was.
TEST(SockDiagReplay, FarewellsCarryTheLastCountsAndThePortButNoOwner)
{
    const auto sockets = farewells({recorded("tcp-destroy-0.bin"), recorded("tcp-destroy-1.bin"),
                                    recorded("tcp-destroy-2.bin")});
    ASSERT_EQ(sockets.size(), 3u);
    const TcpSocketSample& client = sockets[0];
    const TcpSocketSample& server = sockets[1];
    const TcpSocketSample& listener = sockets[2];
    EXPECT_EQ(client.bytesSent, 5'002u);
    EXPECT_EQ(client.bytesReceived, 701u);
    EXPECT_EQ(server.bytesSent, 701u);
    EXPECT_EQ(server.bytesReceived, 5'001u);
    EXPECT_EQ(listener.bytesSent + listener.bytesReceived, 0u);
    EXPECT_EQ(server.localPort, listener.localPort);
    EXPECT_NE(client.localPort, listener.localPort);
    for (const auto& socket : sockets) {
        EXPECT_NE(socket.cookie, 0u);
        EXPECT_EQ(socket.cgroupId, 0u);
        EXPECT_EQ(socket.inode, 0u);
        EXPECT_TRUE(socket.loopback);
    }
    EXPECT_NE(client.cookie, server.cookie);

    // Cut anywhere: nothing, or the socket whole.
    const Buffer whole = recorded("tcp-destroy-0.bin");
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const auto cut =
            farewells({Buffer(whole.begin(), whole.begin() + static_cast<long>(size))});
        EXPECT_TRUE(cut.empty() || cut[0] == client) << size;
    }
}
