// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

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

} // namespace nimbrel::testing
