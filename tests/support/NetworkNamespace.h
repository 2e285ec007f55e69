// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::testing {

// The kernel tests run in a network namespace of their own, entered by main() before any thread
// exists (a namespace is per thread; threads started later inherit it). Peers live in a second,
// named namespace, so traffic to them really leaves through our interfaces.
struct NetworkNamespace {
    NetworkNamespace() = delete;

    // Enters a fresh namespace; on failure remembers why (usually: not root).
    static void enterPrivate();
    // Why the tests cannot run here, if they cannot.
    static std::optional<std::string> unavailableReason();

    // Runs `ip` with the arguments; returns whether it succeeded. Never through a shell.
    static bool ip(std::initializer_list<std::string> arguments);
};

// The second, named namespace of the peers, joined to ours by veth pairs: each `local` end here
// with <network>.<subnet>.1/24, its peer ("p" and the same name) there with .2. Removes our ends
// and the namespace when it goes.
class PeerNamespace {
public:
    // `network`: the first two numbers of the addresses, such as "10.200".
    PeerNamespace(std::string name, std::string network);
    ~PeerNamespace();
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    bool create();
    // Also again after the pair was deleted. Returns once the local end has its carrier.
    bool addPair(const std::string& local, int subnet);
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::string m_network;
    bool m_created = false;
    std::vector<std::string> m_localEnds;
};

} // namespace nimbrel::testing
