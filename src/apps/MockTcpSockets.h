// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/TcpSocketsReading.h"

#include <cerrno>
#include <map>
#include <utility>

namespace nimbrel {

// A scripted table of TCP sockets: open, carry and close them as the kernel would, and count
// what was asked.
class MockTcpSockets : public TcpSocketsReading {
public:
    void open(const TcpSocketSample& socket) { m_table[socket.cookie] = socket; }
    void carry(std::uint64_t cookie, std::uint64_t received, std::uint64_t sent)
    {
        m_table.at(cookie).bytesReceived += received;
        m_table.at(cookie).bytesSent += sent;
    }
    // Gone from the table; its farewell, with its last counts and none of its owner, follows
    // unless `heard` is false (the farewell was lost).
    void close(std::uint64_t cookie, bool heard = true)
    {
        TcpSocketSample farewell = m_table.at(cookie);
        m_table.erase(cookie);
        farewell.uid = 0;
        farewell.inode = 0;
        farewell.cgroupId = 0;
        if (heard) {
            m_closed.push_back(farewell);
        }
    }
    void failNextDiscovery() { m_failDiscovery = true; }
    // What each way costs on the scripted clock: a walk, and finding one socket again.
    void setCosts(std::uint64_t* clock, std::uint64_t walk, std::uint64_t lookUpEach)
    {
        m_clock = clock;
        m_walkCost = walk;
        m_lookUpCost = lookUpEach;
    }

    int discover(std::vector<TcpSocketSample>& sockets) override
    {
        ++discoverCalls;
        if (m_clock) {
            *m_clock += m_walkCost;
        }
        if (std::exchange(m_failDiscovery, false)) {
            return EIO;
        }
        for (const auto& [cookie, socket] : m_table) {
            sockets.push_back(socket);
        }
        return 0;
    }
    int lookUp(std::span<const std::uint64_t> cookies,
               std::vector<TcpSocketSample>& sockets) override
    {
        ++lookUpCalls;
        lookedUp += cookies.size();
        if (m_clock) {
            *m_clock += m_lookUpCost * cookies.size();
        }
        for (const std::uint64_t cookie : cookies) {
            if (const auto found = m_table.find(cookie); found != m_table.end()) {
                sockets.push_back(found->second);
            }
        }
        return 0;
    }
    int takeClosed(std::vector<TcpSocketSample>& closed) override
    {
        ++takeClosedCalls;
        closed.insert(closed.end(), m_closed.begin(), m_closed.end());
        m_closed.clear();
        return 0;
    }

    int discoverCalls = 0;
    int lookUpCalls = 0;
    std::size_t lookedUp = 0;
    int takeClosedCalls = 0;

private:
    std::map<std::uint64_t, TcpSocketSample> m_table;
    std::vector<TcpSocketSample> m_closed;
    bool m_failDiscovery = false;
    std::uint64_t* m_clock = nullptr;
    std::uint64_t m_walkCost = 0;
    std::uint64_t m_lookUpCost = 0;
};

} // namespace nimbrel
