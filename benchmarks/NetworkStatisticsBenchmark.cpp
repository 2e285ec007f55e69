// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading every interface's counters, with 2, 20, 200 and 1000 interfaces (veth pairs in a
// network namespace of this process), set beside the other ways to read them: getifaddrs,
// /proc/net/dev, and the two bare rtnetlink dumps. Also: how long a path change takes from the
// kernel to a subscriber of the path manager. Needs root; says so and exits otherwise.
#include "base/linux/NetlinkSocket.h"
#include "network/NetworkPathManager.h"
#include "network/linux/RouteMessages.h"
#include "network/linux/SystemNetworkInterfaceProvider.h"
#include "support/NetworkNamespace.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ifaddrs.h>
#include <iostream>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <netpacket/packet.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace nimbrel;

namespace {

using nimbrel::testing::NetworkNamespace;

// Number of veth pairs now in the namespace, named b0/c0 upwards without gaps. The benchmarks
// share it, so a later one starts from whatever the one before it left behind.
int currentPairs = 0;

// Adds or removes veth pairs until the namespace holds `interfaces` veth interfaces.
void ensureInterfaces(int interfaces)
{
    // Each pair gives two interfaces, so 20 asks for 10 pairs, and an odd number is rounded down.
    // Loopback is not counted.
    const int pairs = interfaces / 2;
    // Google Benchmark may call one function several times while it settles the iteration count;
    // the repeated calls must leave the links alone, since adding b0 twice would fail.
    if (pairs == currentPairs) {
        return;
    }
    const std::string batch = "/tmp/nimbrel-bench-" + std::to_string(::getpid()) + ".ip";
    {
        // The inner scope closes the stream, which flushes the whole batch to disk before ip opens
        // it.
        std::ofstream out(batch);
        // At most one of the two loops has work. Going from 20 to 200 interfaces, currentPairs is
        // 10 and pairs is 100, so only b10 to b99 and their peers are created.
        for (int i = currentPairs; i < pairs; ++i) {
            out << "link add b" << i << " type veth peer name c" << i << "\n";
            out << "link set b" << i << " up\nlink set c" << i << " up\n";
        }
        // Deleting one end of a veth pair takes its peer with it, so the c side is not named.
        // Going from 1000 interfaces to 2 deletes b1 to b499 and keeps b0/c0.
        for (int i = pairs; i < currentPairs; ++i) {
            out << "link del b" << i << "\n";
        }
    }
    // A batch that stopped halfway would leave currentPairs out of step with the links and every
    // later size wrong, so the program ends here.
    if (!NetworkNamespace::ip({"-batch", batch})) {
        std::cerr << "ip -batch failed\n";
        std::exit(1);
    }
    std::remove(batch.c_str());
    currentPairs = pairs;
}

void BM_ProviderReading(benchmark::State& state)
{
    ensureInterfaces(static_cast<int>(state.range(0)));
    SystemNetworkInterfaceProvider provider;
    (void)provider.readStatistics(); // fills the link table
    for (auto _ : state) {
        benchmark::DoNotOptimize(provider.readStatistics());
    }
}

void BM_Getifaddrs(benchmark::State& state)
{
    ensureInterfaces(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ifaddrs* list = nullptr;
        ::getifaddrs(&list);
        std::uint64_t total = 0;
        for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // getifaddrs gives an interface one entry per address. Only the AF_PACKET entry
            // carries link statistics in ifa_data, and ifa_addr may be null for an interface
            // without an address.
            if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET && entry->ifa_data) {
                total += static_cast<rtnl_link_stats*>(entry->ifa_data)->rx_bytes;
            }
        }
        ::freeifaddrs(list);
        benchmark::DoNotOptimize(total);
    }
}

void BM_ProcNetDev(benchmark::State& state)
{
    ensureInterfaces(static_cast<int>(state.range(0)));
    // Allocated once, outside the timed loop, so that the iterations pay for opening, reading and
    // parsing but not for the memory.
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int descriptor = ::open("/proc/net/dev", O_RDONLY | O_CLOEXEC);
        std::size_t length = 0;
        // The kernel hands out a proc file in pieces, so one read may not bring the whole table;
        // each piece is placed behind the last until read returns 0.
        for (ssize_t n;
             (n = ::read(descriptor, buffer.data() + length, buffer.size() - length)) > 0;) {
            length += static_cast<std::size_t>(n);
        }
        ::close(descriptor);
        // Parse name, received and sent bytes of every line.
        std::uint64_t total = 0;
        const char* cursor = buffer.data();
        const char* end = buffer.data() + length;
        int line = 0;
        while (cursor < end) {
            const char* newline = static_cast<const char*>(std::memchr(cursor, '\n', end - cursor));
            if (!newline) {
                break;
            }
            // The first two lines are column headings; interfaces start at the third.
            if (++line > 2) {
                const char* colon =
                    static_cast<const char*>(std::memchr(cursor, ':', newline - cursor));
                if (colon) {
                    char* next = nullptr;
                    const auto received = std::strtoull(colon + 1, &next, 10);
                    for (int field = 0; field < 8; ++field) {
                        std::strtoull(next, &next, 10);
                    }
                    total += received + std::strtoull(next, &next, 10);
                }
            }
            cursor = newline + 1;
        }
        benchmark::DoNotOptimize(total);
    }
}

// Times a dump whose messages are only counted, never parsed. The type and the request must belong
// together; the request is built by the caller and the socket opened once, so neither is part of
// the timing.
void bareDump(benchmark::State& state, std::uint16_t type, const std::vector<std::byte>& request)
{
    ensureInterfaces(static_cast<int>(state.range(0)));
    int error = 0;
    auto socket = netlink::NetlinkSocket::open(error);
    for (auto _ : state) {
        std::size_t messages = 0;
        // The second callback sets the count back to zero, so messages counted before it do not
        // stay in the total.
        socket->dump(
            type, request, [&](const netlink::Message&) { ++messages; }, [&] { messages = 0; });
        benchmark::DoNotOptimize(messages);
    }
}

void BM_BareLinkDump(benchmark::State& state)
{
    bareDump(state, RTM_GETLINK, netlink::linkDumpRequest(true));
}

void BM_BareStatisticsDump(benchmark::State& state)
{
    bareDump(state, RTM_GETSTATS, netlink::linkStatisticsDumpRequest());
}

// Reads states from the stream until one satisfies the predicate, dropping those that do not.
// Returns false when the stream ends first or about five seconds pass.
template <typename Predicate>
bool waitForPath(AsyncStream<NetworkPathState>& stream, Predicate wanted)
{
    bool matched = false;
    // Kept apart from matched because the reader also finishes when the stream ends without a
    // match.
    bool done = false;
    auto reader = [&]() -> QCoro::Task<> {
        while (auto state = co_await stream.next()) {
            if (wanted(*state)) {
                matched = true;
                break;
            }
        }
        done = true;
    };
    // A QCoro task starts running at once, up to its first suspension, so a state that is already
    // waiting can be matched before the loop below turns.
    auto task = reader();
    QElapsedTimer clock;
    clock.start();
    // The reader is resumed from this thread's event loop, so events must be processed here for it
    // to advance. The time limit keeps a change that is never reported from hanging the benchmark.
    while (!done && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return matched;
}

// From the moment a route change is asked of the kernel to the moment a subscriber of the
// path manager holds the new state.
void BM_PathChangeToSubscriber(benchmark::State& state)
{
    ensureInterfaces(2);
    NetworkNamespace::ip({"addr", "add", "10.201.0.1/24", "dev", "b0"});
    NetworkPathManager manager;
    auto start = manager.startMonitoring();
    auto paths = manager.pathStateStream();
    for (auto _ : state) {
        // Puts the default route back, outside the measured time, so that each iteration starts
        // connected and has a route to remove.
        NetworkNamespace::ip({"route", "add", "default", "via", "10.201.0.2", "dev", "b0"});
        if (!waitForPath(paths, [](const NetworkPathState& s) { return s.isConnected(); })) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("no satisfied path");
            break;
        }
        // Taken before the command is issued, so the result includes the whole ip call as well as
        // the delivery to the subscriber.
        const auto before = std::chrono::steady_clock::now();
        NetworkNamespace::ip({"route", "del", "default"});
        if (!waitForPath(paths, [](const NetworkPathState& s) { return !s.isConnected(); })) {
            state.SkipWithError("no unsatisfied path");
            break;
        }
        // Only the removal is reported; the registration's UseManualTime makes the library use
        // this value instead of its own clock.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists: every thread started later shares the namespace.
    NetworkNamespace::enterPrivate();
    // Being unable to make a namespace counts as a skip, not a failure, so the exit status is 0.
    if (const auto reason = NetworkNamespace::unavailableReason()) {
        std::cout << "network_benchmark: skipped, " << *reason << "\n";
        return 0;
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    // By size first, so the namespace is rebuilt only once per size.
    for (const int interfaces : {2, 20, 200, 1000}) {
        benchmark::RegisterBenchmark("provider", BM_ProviderReading)->Arg(interfaces);
        benchmark::RegisterBenchmark("getifaddrs", BM_Getifaddrs)->Arg(interfaces);
        benchmark::RegisterBenchmark("proc_net_dev", BM_ProcNetDev)->Arg(interfaces);
        benchmark::RegisterBenchmark("rtm_getlink_dump", BM_BareLinkDump)->Arg(interfaces);
        benchmark::RegisterBenchmark("rtm_getstats_dump", BM_BareStatisticsDump)->Arg(interfaces);
    }
    // Takes no Arg because it sets its own size of one pair. Running last, it shrinks the
    // namespace after the 1000-interface runs are done; the fixed 20 iterations bound the number
    // of route changes.
    benchmark::RegisterBenchmark("path_change_to_subscriber", BM_PathChangeToSubscriber)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
