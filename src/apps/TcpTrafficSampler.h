// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/ApplicationIdentifying.h"
#include "apps/ApplicationIdentity.h"
#include "apps/TcpSocketsReading.h"
#include "base/Clocks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nimbrel {

// The TCP bytes one application's sockets carried in one interval.
struct ApplicationBytes {
    ApplicationIdentity application;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;

    friend bool operator==(const ApplicationBytes&, const ApplicationBytes&) = default;
};

// Samples the TCP sockets once a second and tells what each application's sockets carried since
// the previous sample. The whole table is walked every `discoveryInterval` samples; in between
// only the sockets that moved lately are found again, so a quiet socket that wakes is counted,
// in full, at the next walk. A socket that closes is counted by the kernel's farewell, and one
// that opened and closed between two walks by its farewell alone. Loopback sockets carry no
// interface's traffic and are left out.
//
// Finding sockets again costs the kernel about a microsecond each, a walk its whole table, however
// few sockets it holds: where finding the busy sockets again would cost more than the latest walk
// did, the table is walked instead, which counts the same bytes.
class TcpTrafficSampler {
public:
    // `clock`: a monotonic clock in nanoseconds, to weigh the two ways.
    TcpTrafficSampler(TcpSocketsReading& sockets, ApplicationIdentifying& identifier,
                      int discoveryInterval = 5,
                      std::function<std::uint64_t()> clock = &monotonicNowNanoseconds);

    // The bytes since the previous sample, by application, those that carried none left out. The
    // first sample only learns where each socket stands and gives nothing.
    std::vector<ApplicationBytes> sample();

    // How many sockets are followed.
    std::size_t socketCount() const { return m_known.size(); }
    // Whether the first sample, where counting starts, has been taken.
    bool hasStarted() const { return m_started; }

private:
    struct Known {
        std::size_t application = 0;
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
        // Samples since the socket last carried anything.
        int quietSamples = 0;
    };

    void discover();
    // Finds the known sockets among `cookies` again.
    void lookUp(const std::vector<std::uint64_t>& cookies);
    // The sockets that moved lately, which a second's look-up would find again.
    std::vector<std::uint64_t> activeCookies() const;
    bool walkIsCheaper(std::size_t activeSockets) const;
    void takeClosed();
    // Credits what `socket` carried since `known` and brings `known` up to date.
    void creditChange(Known& known, const TcpSocketSample& socket);
    void creditWhole(std::size_t application, const TcpSocketSample& socket);
    std::size_t applicationIndex(const ApplicationIdentity& identity);
    // Where a socket that was never seen belongs: with the listener on its port, if any.
    std::size_t unseenOwner(const TcpSocketSample& socket);

    TcpSocketsReading& m_sockets;
    ApplicationIdentifying& m_identifier;
    const int m_discoveryInterval;
    std::function<std::uint64_t()> m_clock;
    // What the latest walk took, and finding one socket again, on average, in nanoseconds.
    std::uint64_t m_walkCost = 0;
    double m_lookUpCost = 0;
    int m_samplesSinceDiscovery = 0;
    bool m_started = false;
    std::unordered_map<std::uint64_t, Known> m_known;
    // Sockets that a look-up or a walk no longer found, kept a few samples for their farewell,
    // which may come a moment later, or a walk that finds them after all.
    std::unordered_map<std::uint64_t, std::pair<Known, int>> m_vanished;
    // The application of each listening socket, by its local port and by its cookie.
    std::unordered_map<std::uint16_t, std::size_t> m_listeners;
    std::unordered_map<std::uint64_t, std::size_t> m_listenerApplications;
    std::vector<ApplicationIdentity> m_applications;
    std::unordered_map<std::string, std::size_t> m_applicationIndex;
    // This sample's bytes, by application index.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_credit;
    std::vector<TcpSocketSample> m_scratch;
};

} // namespace nimbrel
