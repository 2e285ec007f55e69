// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Who uses the connection, at 100 and 1000 TCP sockets: one second of the sampler (one in five
// walks the whole table, the others find the known sockets again), with every socket carrying
// bytes each second and with all of them quiet, beside a whole walk every second as the baseline.
// The connections run inside this process's own network namespace, between the addresses of a
// veth pair's two ends, so that none is a loopback socket. Needs root; says so and exits otherwise.
#include "apps/TcpTrafficSampler.h"
#include "apps/linux/SystemApplicationIdentifier.h"
#include "apps/linux/SystemTcpSockets.h"
#include "support/NetworkNamespace.h"

#include <arpa/inet.h>
#include <cstring>
#include <iostream>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

using namespace nimbrel;
using nimbrel::testing::NetworkNamespace;

namespace {

constexpr const char* serverAddress = "10.77.0.1";
constexpr const char* clientAddress = "10.77.0.2";

// Half the sockets connect, the other half are their accepted ends.
class Connections {
public:
    explicit Connections(int sockets)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = address(serverAddress);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::listen(m_listener, 1024) != 0) {
            std::cerr << "apps_benchmark: cannot listen: " << std::strerror(errno) << "\n";
            std::exit(1);
        }
        socklen_t length = sizeof local;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length);
        for (int each = 0; each < sockets / 2; ++each) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in from = address(clientAddress);
            if (::bind(client, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
                ::connect(client, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                std::cerr << "apps_benchmark: cannot connect: " << std::strerror(errno) << "\n";
                std::exit(1);
            }
            m_clients.push_back(client);
            m_servers.push_back(
                ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        }
    }
    ~Connections()
    {
        for (const int socket : m_clients) {
            ::close(socket);
        }
        for (const int socket : m_servers) {
            ::close(socket);
        }
        ::close(m_listener);
    }
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // A little each way on every connection, read at the other end.
    void carry()
    {
        char bytes[256] = {};
        for (std::size_t each = 0; each < m_clients.size(); ++each) {
            (void)::send(m_clients[each], bytes, 100, MSG_NOSIGNAL);
            (void)::send(m_servers[each], bytes, 40, MSG_NOSIGNAL);
        }
        for (std::size_t each = 0; each < m_clients.size(); ++each) {
            while (::recv(m_servers[each], bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
            }
            while (::recv(m_clients[each], bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
            }
        }
    }

private:
    static sockaddr_in address(const char* text)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, text, &address.sin_addr);
        return address;
    }

    int m_listener = -1;
    std::vector<int> m_clients;
    std::vector<int> m_servers;
};

SystemTcpSockets openSockets()
{
    int error = 0;
    auto sockets = SystemTcpSockets::open(error);
    if (!sockets) {
        std::cerr << "apps_benchmark: no socket diagnostics: " << std::strerror(error) << "\n";
        std::exit(1);
    }
    return std::move(*sockets);
}

void sampleEachSecond(benchmark::State& state, bool busy)
{
    Connections connections(static_cast<int>(state.range(0)));
    SystemTcpSockets sockets = openSockets();
    SystemApplicationIdentifier identifier(SystemApplicationIdentifier::systemPlaces());
    TcpTrafficSampler sampler(sockets, identifier);
    // Where counting starts, every socket named, and (quiet) past the samples after which a
    // quiet socket is left to the walks.
    for (int second = 0; second < 12; ++second) {
        if (busy) {
            connections.carry();
        }
        benchmark::DoNotOptimize(sampler.sample());
    }
    std::size_t applications = 0;
    for (auto _ : state) {
        if (busy) {
            state.PauseTiming();
            connections.carry();
            state.ResumeTiming();
        }
        applications += sampler.sample().size();
    }
    state.counters["sockets followed"] = static_cast<double>(sampler.socketCount());
    benchmark::DoNotOptimize(applications);
}

void BM_SamplerBusy(benchmark::State& state)
{
    sampleEachSecond(state, true);
}

void BM_SamplerQuiet(benchmark::State& state)
{
    sampleEachSecond(state, false);
}

// The baseline: the whole table walked every second.
void BM_WalkEverySecond(benchmark::State& state)
{
    Connections connections(static_cast<int>(state.range(0)));
    SystemTcpSockets sockets = openSockets();
    std::vector<TcpSocketSample> found;
    for (auto _ : state) {
        found.clear();
        benchmark::DoNotOptimize(sockets.discover(found));
    }
    state.counters["sockets"] = static_cast<double>(found.size());
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists: every thread started later shares the namespace.
    NetworkNamespace::enterPrivate();
    if (const auto reason = NetworkNamespace::unavailableReason()) {
        std::cout << "apps_benchmark: skipped, " << *reason << "\n";
        return 0;
    }
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (!NetworkNamespace::ip({"link", "set", "lo", "up"}) ||
        !NetworkNamespace::ip(
            {"link", "add", "bench0", "type", "veth", "peer", "name", "bench1"}) ||
        !NetworkNamespace::ip({"addr", "add", "10.77.0.1/24", "dev", "bench0"}) ||
        !NetworkNamespace::ip({"addr", "add", "10.77.0.2/24", "dev", "bench1"}) ||
        !NetworkNamespace::ip({"link", "set", "bench1", "up"}) ||
        !NetworkNamespace::ip({"link", "set", "bench0", "up"})) {
        std::cerr << "apps_benchmark: cannot make the veth pair\n";
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // Iterations in fives: each five seconds hold one walk of the table.
    for (const int sockets : {100, 1000}) {
        benchmark::RegisterBenchmark("sampler_busy", BM_SamplerBusy)
            ->Arg(sockets)
            ->Iterations(200)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("sampler_quiet", BM_SamplerQuiet)
            ->Arg(sockets)
            ->Iterations(200)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("walk_every_second", BM_WalkEverySecond)
            ->Arg(sockets)
            ->Iterations(200)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
