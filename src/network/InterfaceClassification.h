// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement/NetworkInterface.h"

#include <string_view>

namespace nimbrel {

// Kinds of interface told apart by name alone, as the desktop platforms that name interfaces
// after their role do ("utun3", "pdp_ip0", "en0"). Linux links are classified from what the
// kernel says about them (linux/LinuxLinkClassifier); these rules are its last resort.
struct InterfaceClassification {
    InterfaceClassification() = delete;

    // Tunnels, bridges and peer-to-peer links, by name prefix.
    static bool isVirtualInterface(std::string_view name);
    static NetworkInterface::InterfaceType classifyInterface(std::string_view name, bool isLoopback,
                                                             bool isVirtual);
};

} // namespace nimbrel
