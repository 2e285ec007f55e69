// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace nimbrel {

// Whom a socket's bytes are shown under: an application of the desktop, a process of the user's,
// or a group for what the user may not look into.
struct ApplicationIdentity {
    // What rows are told apart by ("desktop:firefox", "process:curl", "others").
    std::string key;
    // What the user reads: the desktop entry's name, the process's name or the group's.
    std::string name;
    // The desktop entry's icon: a name of the icon theme or an absolute path; empty without one.
    std::string icon;

    friend bool operator==(const ApplicationIdentity&, const ApplicationIdentity&) = default;
};

// The groups' names, shown as they stand.
namespace applicationgroups {
inline constexpr const char* otherUsers = "Other users' programs";
inline constexpr const char* systemServices = "System services";
// Connections that opened and closed between two looks at the table: the kernel's farewell
// tells their bytes but not their owner, which may be another user.
inline constexpr const char* shortConnections = "Short connections of unknown programs and users";
inline constexpr const char* otherTraffic = "Other traffic (UDP, QUIC and the like)";
} // namespace applicationgroups

} // namespace nimbrel
