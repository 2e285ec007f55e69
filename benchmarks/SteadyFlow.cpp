// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// A flow of about 1 Mbit/s into the benchmark's network namespace, whose rate steps between
// 120, 125 and 130 KB/s from one second to the next, so that a speed title changes every second:
// the busy case. Run in the receiving namespace: it binds a socket there that never reads (the
// kernel counts the bytes on the link, then drops them at the full socket, with no ICMP reply),
// then moves to the sending namespace and sends a datagram of 1 200 to 1 300 bytes every 10 ms.
//
// Usage: steady_flow RECEIVE-ADDRESS SENDER-NAMESPACE-FILE
#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: steady_flow RECEIVE-ADDRESS SENDER-NAMESPACE-FILE\n");
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(5001);
    if (::inet_pton(AF_INET, argv[1], &address.sin_addr) != 1) {
        std::fprintf(stderr, "steady_flow: not an IPv4 address: %s\n", argv[1]);
        return 2;
    }
    const int sink = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int smallest = 1;
    ::setsockopt(sink, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof(smallest));
    if (sink < 0 || ::bind(sink, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        std::perror("steady_flow: receiving socket");
        return 1;
    }
    const int senderNamespace = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (senderNamespace < 0 || ::setns(senderNamespace, CLONE_NEWNET) != 0) {
        std::perror("steady_flow: sending namespace");
        return 1;
    }
    const int source = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (source < 0) {
        std::perror("steady_flow: sending socket");
        return 1;
    }
    constexpr int tickMilliseconds = 10;
    constexpr std::array<int, 3> bytesPerSecond{120'000, 125'000, 130'000};
    static const std::array<char, 1400> payload{};
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (long tick = 0;; ++tick) {
        const int rate = bytesPerSecond[static_cast<std::size_t>(tick / 100 % 3)];
        // A packet every 10 ms is 125 KB/s; the other rates shorten or lengthen the last ones.
        const auto size = static_cast<std::size_t>(rate / (1000 / tickMilliseconds));
        ::sendto(source, payload.data(), size < payload.size() ? size : payload.size(), 0,
                 reinterpret_cast<sockaddr*>(&address), sizeof(address));
        next.tv_nsec += tickMilliseconds * 1'000'000L;
        if (next.tv_nsec >= 1'000'000'000L) {
            next.tv_nsec -= 1'000'000'000L;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}
