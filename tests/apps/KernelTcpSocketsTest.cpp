// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The TCP sockets as the real kernel tells of them, in a network namespace of this test process
// with a peer in a second one. Needs root, for the namespaces; the reading itself needs none.
#include "apps/linux/SystemTcpSockets.h"
#include "support/NetworkNamespace.h"
#include "support/TextFiles.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sched.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::NetworkNamespace;
using nimbrel::testing::PeerNamespace;

namespace {

constexpr std::size_t sent = 100'000;
constexpr std::size_t answered = 3'000;

// A listening socket on `address`, made in the network namespace of `namespaceFile` (ours when
// empty): a socket stays in the namespace it was made in.
int listenOn(const char* address, const std::string& namespaceFile = {})
{
    int listener = -1;
    std::thread([&] {
        if (!namespaceFile.empty()) {
            const int file = ::open(namespaceFile.c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0 || ::setns(file, CLONE_NEWNET) != 0) {
                return;
            }
            ::close(file);
        }
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &local.sin_addr);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::listen(listener, 4) != 0) {
            ::close(listener);
            listener = -1;
        }
    }).join();
    return listener;
}

sockaddr_in addressOf(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

bool sendAll(int socket, std::size_t size)
{
    const std::vector<char> bytes(size, 'x');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::send(socket, bytes.data() + done, size - done, MSG_NOSIGNAL);
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool receiveAll(int socket, std::size_t size)
{
    std::vector<char> bytes(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t read = ::recv(socket, bytes.data() + done, size - done, 0);
        if (read <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(read);
    }
    return true;
}

std::uint32_t inodeOf(int socket)
{
    struct stat status {};
    ::fstat(socket, &status);
    return static_cast<std::uint32_t>(status.st_ino);
}

// The inode of this process's cgroup v2 directory, where cgroup v2 is mounted; 0 without it.
std::uint64_t ownCgroup()
{
    std::string path;
    std::istringstream lines(nimbrel::testing::readText("/proc/self/cgroup"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("0::", 0) == 0) {
            path = line.substr(3);
        }
    }
    for (const char* mount : {"/sys/fs/cgroup/unified", "/sys/fs/cgroup"}) {
        struct statfs system {};
        struct stat directory {};
        if (::statfs(mount, &system) == 0 && system.f_type == 0x63677270 /* cgroup2 */ &&
            ::stat((mount + path).c_str(), &directory) == 0) {
            return directory.st_ino;
        }
    }
    return 0;
}

// A connection from here to `listener`: `sent` bytes one way and `answered` back, both read.
struct Connection {
    int client = -1;
    int server = -1;

    explicit Connection(int listener)
    {
        const sockaddr_in target = addressOf(listener);
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            return;
        }
        server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    ~Connection()
    {
        ::close(client);
        ::close(server);
    }
    bool carry()
    {
        return server >= 0 && sendAll(client, sent) && receiveAll(server, sent) &&
               sendAll(server, answered) && receiveAll(client, answered);
    }
};

class KernelTcpSocketsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto reason = NetworkNamespace::unavailableReason()) {
            GTEST_SKIP() << *reason;
        }
        ASSERT_TRUE(NetworkNamespace::ip({"link", "set", "lo", "up"}));
    }

    // The dump's sample of the socket with `inode`, once both its counts are as expected (the
    // last acknowledgement may come a moment after the last read).
    static std::optional<TcpSocketSample> sampleOf(SystemTcpSockets& reader, std::uint32_t inode,
                                                   std::uint64_t sentBytes,
                                                   std::uint64_t receivedBytes)
    {
        std::optional<TcpSocketSample> found;
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::vector<TcpSocketSample> sockets;
            EXPECT_EQ(reader.discover(sockets), 0);
            found.reset();
            for (const auto& socket : sockets) {
                if (socket.inode == inode) {
                    found = socket;
                }
            }
            if (found && found->bytesSent == sentBytes && found->bytesReceived == receivedBytes) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return found;
    }
};

} // namespace

// Over loopback and over a veth pair to another namespace: each end's sample has the payload it
// sent and received, our uid and our cgroup; only the loopback ones say loopback, and every
// sample's cookie is its own.
TEST_F(KernelTcpSocketsTest, EachEndHasItsBytesOwnerAndCgroup)
{
    PeerNamespace peers{"nimbrel-apps-peer-" + std::to_string(::getpid()), "10.203"};
    ASSERT_TRUE(peers.create());
    ASSERT_TRUE(peers.addPair("veth0", 1));
    const int loopbackListener = listenOn("127.0.0.1");
    const int remoteListener = listenOn("10.203.1.2", "/run/netns/" + peers.name());
    ASSERT_GE(loopbackListener, 0);
    ASSERT_GE(remoteListener, 0);

    int error = 0;
    auto reader = SystemTcpSockets::open(error);
    ASSERT_TRUE(reader) << std::strerror(error);
    const std::uint64_t cgroup = ownCgroup();
    for (const auto& [listener, loopback] :
         {std::pair{loopbackListener, true}, std::pair{remoteListener, false}}) {
        Connection connection(listener);
        ASSERT_TRUE(connection.carry());
        // The connecting end counts its SYN, once acknowledged, as one byte sent.
        const auto client = sampleOf(*reader, inodeOf(connection.client), sent + 1, answered);
        const auto server = sampleOf(*reader, inodeOf(connection.server), answered, sent);
        ASSERT_TRUE(client) << "loopback: " << loopback;
        EXPECT_EQ(client->bytesSent, sent + 1);
        EXPECT_EQ(client->bytesReceived, answered);
        EXPECT_EQ(client->uid, ::geteuid());
        EXPECT_EQ(client->loopback, loopback);
        if (cgroup != 0) {
            EXPECT_EQ(client->cgroupId, cgroup);
        }
        if (loopback) {
            ASSERT_TRUE(server);
            EXPECT_EQ(server->bytesReceived, sent);
            EXPECT_EQ(server->bytesSent, answered);
            EXPECT_NE(server->cookie, client->cookie);
        } else {
            EXPECT_FALSE(server) << "the peer's end lies in another namespace";
        }
    }
    ::close(loopbackListener);
    ::close(remoteListener);
}

// A known socket found again by its addresses has its new counts; once closed, the look-up passes
// it over and the kernel's farewell carries its last counts.
TEST_F(KernelTcpSocketsTest, KnownSocketsAreFoundAgainAndClosedOnesSayFarewell)
{
    PeerNamespace peers{"nimbrel-apps-peer-" + std::to_string(::getpid()), "10.204"};
    ASSERT_TRUE(peers.create());
    ASSERT_TRUE(peers.addPair("veth0", 1));
    const int listener = listenOn("10.204.1.2", "/run/netns/" + peers.name());
    ASSERT_GE(listener, 0);
    int error = 0;
    auto reader = SystemTcpSockets::open(error);
    ASSERT_TRUE(reader) << std::strerror(error);

    auto connection = std::make_unique<Connection>(listener);
    ASSERT_TRUE(connection->carry());
    const auto first = sampleOf(*reader, inodeOf(connection->client), sent + 1, answered);
    ASSERT_TRUE(first);
    ASSERT_TRUE(connection->carry());

    std::vector<TcpSocketSample> found;
    for (int attempt = 0; attempt < 50; ++attempt) {
        found.clear();
        const std::uint64_t cookies[] = {first->cookie, 12345};
        ASSERT_EQ(reader->lookUp(cookies, found), 0);
        ASSERT_EQ(found.size(), 1u) << "the unknown cookie is passed over";
        if (found[0].bytesSent == 2 * sent + 1) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(found[0].cookie, first->cookie);
    EXPECT_EQ(found[0].bytesSent, 2 * sent + 1);
    EXPECT_EQ(found[0].bytesReceived, 2 * answered);

    // Many sockets at once, more than one datagram of requests.
    std::vector<std::unique_ptr<Connection>> others;
    for (int each = 0; each < 120; ++each) {
        others.push_back(std::make_unique<Connection>(listener));
    }
    std::vector<TcpSocketSample> all;
    ASSERT_EQ(reader->discover(all), 0);
    std::vector<std::uint64_t> cookies;
    for (const auto& socket : all) {
        cookies.push_back(socket.cookie);
    }
    std::vector<TcpSocketSample> again;
    ASSERT_EQ(reader->lookUp(cookies, again), 0);
    EXPECT_EQ(again.size(), all.size());
    others.clear();

    connection.reset();
    std::vector<TcpSocketSample> closed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        ASSERT_EQ(reader->takeClosed(closed), 0);
        if (std::any_of(closed.begin(), closed.end(),
                        [&](const auto& socket) { return socket.cookie == first->cookie; })) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto farewell = std::find_if(closed.begin(), closed.end(), [&](const auto& socket) {
        return socket.cookie == first->cookie;
    });
    ASSERT_NE(farewell, closed.end()) << "no farewell among " << closed.size();
    // Each FIN, like the SYN, counts as one byte.
    EXPECT_EQ(farewell->bytesSent, 2 * sent + 2);
    EXPECT_EQ(farewell->bytesReceived, 2 * answered + 1);
    found.clear();
    const std::uint64_t gone[] = {first->cookie};
    ASSERT_EQ(reader->lookUp(gone, found), 0);
    EXPECT_TRUE(found.empty());
    ::close(listener);
}
