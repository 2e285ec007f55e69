// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement/NetworkInterface.h"

#include <filesystem>
#include <optional>
#include <string>

namespace nimbrel {

// What the kernel tells about one link, enough to say what kind of link it is.
struct LinkFacts {
    std::string name;
    bool isLoopback = false;         // IFF_LOOPBACK
    unsigned hardwareType = 0;       // ARPHRD_*
    std::optional<std::string> kind; // IFLA_INFO_KIND: veth, bridge, tun, wireguard, vlan, ...
    bool isWireless = false;         // sysfs wireless/ or phy80211
    bool isWwan = false;             // uevent DEVTYPE=wwan
};

struct LinkClassification {
    NetworkInterface::InterfaceType type;
    bool isVirtual;
};

struct LinuxLinkClassifier {
    LinuxLinkClassifier() = delete;

    static LinkClassification classify(const LinkFacts& facts);

    // Fills isWireless and isWwan from sysfs. Only links without a kind need it: a link with a
    // kind is a software link whatever sysfs says.
    static void probeSysfs(LinkFacts& facts,
                           const std::filesystem::path& classNet = "/sys/class/net");
};

} // namespace nimbrel
