// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TcpTrafficSampler.h"

#include <algorithm>
#include <unordered_set>

namespace nimbrel {

namespace {

// A socket that carried nothing in this many samples is found again only by the next walk.
constexpr int quietLimit = 10;
// How long a socket that was no longer found waits for its farewell.
constexpr int vanishedSamples = 3;

// One key for all such sockets, so they share a single index and a single row.
const ApplicationIdentity shortConnections{"short", applicationgroups::shortConnections, {}};

} // namespace

// An interval below 1 is raised to 1, at which every sample walks the table.
TcpTrafficSampler::TcpTrafficSampler(TcpSocketsReading& sockets, ApplicationIdentifying& identifier,
                                     int discoveryInterval, std::function<std::uint64_t()> clock)
    : m_sockets(sockets), m_identifier(identifier),
      m_discoveryInterval(discoveryInterval < 1 ? 1 : discoveryInterval), m_clock(std::move(clock))
{}

std::vector<ApplicationBytes> TcpTrafficSampler::sample()
{
    // Cleared before anything is credited, with one slot for each application met so far;
    // applicationIndex() adds slots for those met during this sample.
    m_credit.assign(m_applications.size(), {0, 0});
    // Farewells come first, so a socket that has already closed leaves m_known before the look-up
    // could ask for it again.
    takeClosed();
    const auto walk = [this] {
        m_samplesSinceDiscovery = 0;
        const std::uint64_t before = m_clock();
        discover();
        m_walkCost = m_clock() - before;
    };
    // The counter moves only once sampling has started. With an interval of 5 and no cheaper walk
    // in between, samples 1, 6 and 11 walk and the four between look up. A walk chosen for its
    // cost restarts the count too.
    if (!m_started || ++m_samplesSinceDiscovery >= m_discoveryInterval) {
        walk();
    } else if (const auto active = activeCookies(); walkIsCheaper(active.size())) {
        walk();
    } else {
        lookUp(active);
    }
    // An entry added in this sample is aged at once, to 1. It reaches 4 and goes at the end of the
    // third sample after this one, so the farewells of three more samples can still find it.
    for (auto it = m_vanished.begin(); it != m_vanished.end();) {
        it = ++it->second.second > vanishedSamples ? m_vanished.erase(it) : std::next(it);
    }
    if (!m_started) {
        m_started = true;
        return {};
    }
    std::vector<ApplicationBytes> result;
    for (std::size_t index = 0; index < m_credit.size(); ++index) {
        const auto [received, sent] = m_credit[index];
        if (received != 0 || sent != 0) {
            result.push_back({m_applications[index], received, sent});
        }
    }
    return result;
}

void TcpTrafficSampler::takeClosed()
{
    m_scratch.clear();
    // Farewells missed while we fell behind cost those sockets their last second; the rest
    // still count.
    m_sockets.takeClosed(m_scratch);
    // The queue was still emptied above: what closed before counting began must not turn up in the
    // second sample.
    if (!m_started) {
        return;
    }
    for (const TcpSocketSample& socket : m_scratch) {
        if (socket.loopback) {
            continue;
        }
        // Only the difference is credited, as earlier samples already counted the rest: with 900
        // bytes known and 1000 in the farewell, 100 are added. Erasing the entry keeps it from
        // being counted again.
        if (const auto known = m_known.find(socket.cookie); known != m_known.end()) {
            creditChange(known->second, socket);
            m_known.erase(known);
        } else if (const auto vanished = m_vanished.find(socket.cookie);
                   vanished != m_vanished.end()) {
            creditChange(vanished->second.first, socket);
            m_vanished.erase(vanished);
        } else if (socket.bytesReceived != 0 || socket.bytesSent != 0) {
            // Opened since the last walk, and closed before the next.
            creditWhole(unseenOwner(socket), socket);
        }
    }
}

// Rebuilds m_known from the walk. Each socket met again moves from m_known to `found` with its
// counts, so what is left in m_known at the end is what the walk missed.
void TcpTrafficSampler::discover()
{
    m_scratch.clear();
    if (m_sockets.discover(m_scratch) != 0) {
        // The sockets known stay known; the next walk tries again.
        return;
    }
    m_identifier.forgetWhatMayHaveChanged();
    std::unordered_map<std::uint64_t, Known> found;
    found.reserve(m_scratch.size());
    m_listeners.clear();
    std::unordered_map<std::uint64_t, std::size_t> listenerApplications;
    for (const TcpSocketSample& socket : m_scratch) {
        if (socket.loopback) {
            continue;
        }
        if (socket.listening) {
            // A listener met in the previous walk keeps its application, so it is identified only
            // once.
            const auto known = m_listenerApplications.find(socket.cookie);
            const std::size_t application = known != m_listenerApplications.end()
                                                ? known->second
                                                : applicationIndex(m_identifier.identify(socket));
            listenerApplications.emplace(socket.cookie, application);
            m_listeners[socket.localPort] = application;
            continue;
        }
        if (const auto known = m_known.find(socket.cookie); known != m_known.end()) {
            // Credited before the copy into `found`, which must hold the new counts; otherwise the
            // same bytes would be credited again next time.
            creditChange(known->second, socket);
            found.emplace(socket.cookie, known->second);
            m_known.erase(known);
        } else if (const auto vanished = m_vanished.find(socket.cookie);
                   vanished != m_vanished.end()) {
            // Resumes from the counts it vanished with. Taken as a fresh socket, it would have its
            // whole past credited a second time.
            creditChange(vanished->second.first, socket);
            found.emplace(socket.cookie, vanished->second.first);
            m_vanished.erase(vanished);
        } else {
            Known fresh{applicationIndex(m_identifier.identify(socket)), socket.bytesReceived,
                        socket.bytesSent, 0};
            // Opened since the previous walk: all it carried is news. At the first walk it is
            // where we start from.
            if (m_started) {
                creditWhole(fresh.application, socket);
            }
            found.emplace(socket.cookie, fresh);
        }
    }
    for (const auto& [cookie, known] : m_known) {
        m_vanished.emplace(cookie, std::pair{known, 0});
    }
    m_known.swap(found);
    m_listenerApplications.swap(listenerApplications);
}

// A socket left out here stays in m_known; a walk that sees it move resets quietSamples and brings
// it back.
std::vector<std::uint64_t> TcpTrafficSampler::activeCookies() const
{
    std::vector<std::uint64_t> cookies;
    for (const auto& [cookie, known] : m_known) {
        if (known.quietSamples < quietLimit) {
            cookies.push_back(cookie);
        }
    }
    return cookies;
}

// A cost of 0 means not measured yet, and look-ups go on. At 1000 ns a socket and 200000 ns for
// the walk, 200 sockets are still looked up and 201 cause a walk.
bool TcpTrafficSampler::walkIsCheaper(std::size_t active) const
{
    return m_walkCost != 0 && m_lookUpCost != 0 &&
           m_lookUpCost * static_cast<double>(active) > static_cast<double>(m_walkCost);
}

// `cookies` must be distinct keys of m_known, as activeCookies() gives them in the same sample:
// the last loop uses what it finds there without checking.
void TcpTrafficSampler::lookUp(const std::vector<std::uint64_t>& cookies)
{
    if (cookies.empty()) {
        return;
    }
    m_scratch.clear();
    const std::uint64_t before = m_clock();
    const int error = m_sockets.lookUp(cookies, m_scratch);
    const double each =
        static_cast<double>(m_clock() - before) / static_cast<double>(cookies.size());
    // Averaged over the last few seconds: one slow second does not decide.
    m_lookUpCost = m_lookUpCost == 0 ? each : 0.75 * m_lookUpCost + 0.25 * each;
    // A failed look-up says nothing about which sockets are gone, so none is moved to m_vanished.
    // Their counts stay as they were, and the next successful reading credits the bytes of both
    // intervals.
    if (error != 0) {
        return;
    }
    std::unordered_set<std::uint64_t> answered;
    answered.reserve(m_scratch.size());
    for (const TcpSocketSample& socket : m_scratch) {
        if (const auto known = m_known.find(socket.cookie); known != m_known.end()) {
            creditChange(known->second, socket);
            answered.insert(socket.cookie);
        }
    }
    for (const std::uint64_t cookie : cookies) {
        if (!answered.contains(cookie)) {
            const auto known = m_known.find(cookie);
            m_vanished.emplace(cookie, std::pair{known->second, 0});
            m_known.erase(known);
        }
    }
}

void TcpTrafficSampler::creditChange(Known& known, const TcpSocketSample& socket)
{
    // The counts only grow; a smaller one is not this socket's.
    const std::uint64_t received =
        socket.bytesReceived > known.received ? socket.bytesReceived - known.received : 0;
    const std::uint64_t sent = socket.bytesSent > known.sent ? socket.bytesSent - known.sent : 0;
    m_credit[known.application].first += received;
    m_credit[known.application].second += sent;
    // Keeping the larger count stops a low reading from causing a double credit: with 500 known, a
    // reading of 400 adds nothing and leaves 500, and a later 600 adds 100.
    known.received = std::max(known.received, socket.bytesReceived);
    known.sent = std::max(known.sent, socket.bytesSent);
    known.quietSamples = received != 0 || sent != 0 ? 0 : known.quietSamples + 1;
}

void TcpTrafficSampler::creditWhole(std::size_t application, const TcpSocketSample& socket)
{
    m_credit[application].first += socket.bytesReceived;
    m_credit[application].second += socket.bytesSent;
}

// Indexes stay valid because m_applications only grows, and m_credit grows with it. The key alone
// decides: a later identity with the same key but another name or icon gets the existing index,
// and the first one is kept.
std::size_t TcpTrafficSampler::applicationIndex(const ApplicationIdentity& identity)
{
    const auto [at, inserted] = m_applicationIndex.try_emplace(identity.key, m_applications.size());
    if (inserted) {
        m_applications.push_back(identity);
        m_credit.emplace_back(0, 0);
    }
    return at->second;
}

// Relies on the listeners of the latest successful walk. A connection accepted on a listening port
// goes to that listener's application; one whose local port has no listener joins the shared
// group.
std::size_t TcpTrafficSampler::unseenOwner(const TcpSocketSample& socket)
{
    if (const auto listener = m_listeners.find(socket.localPort); listener != m_listeners.end()) {
        return listener->second;
    }
    return applicationIndex(shortConnections);
}

} // namespace nimbrel
