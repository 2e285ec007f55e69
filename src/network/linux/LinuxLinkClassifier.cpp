// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxLinkClassifier.h"

#include "base/FileContents.h"
#include "base/TextLines.h"
#include "network/InterfaceClassification.h"

#include <linux/if_arp.h>
#include <string>
#include <string_view>

namespace nimbrel {

using Type = NetworkInterface::InterfaceType;

// Decides a link's type and whether it is virtual from facts gathered beforehand. The tests run in
// a fixed order and the first match wins: loopback, cellular, a kind reported by the kernel,
// wireless, Ethernet hardware, and last the name. probeSysfs has to run before classify for what
// sysfs knows to count, since the wireless and cellular flags otherwise keep their default of
// false.
LinkClassification LinuxLinkClassifier::classify(const LinkFacts& facts)
{
    const bool namedVirtual = InterfaceClassification::isVirtualInterface(facts.name);
    if (facts.isLoopback || facts.hardwareType == ARPHRD_LOOPBACK) {
        return {Type::loopback, namedVirtual};
    }
    if (facts.isWwan || facts.kind == "wwan") {
        return {Type::cellular, namedVirtual};
    }
    // Has to come after the cellular test: a link of kind "wwan" has a kind too and would be
    // called virtual here.
    if (facts.kind) {
        return {Type::virtual_, true};
    }
    if (facts.isWireless) {
        return {Type::wifi, namedVirtual};
    }
    if (facts.hardwareType == ARPHRD_ETHER) {
        return {namedVirtual ? Type::virtual_ : Type::ethernet, namedVirtual};
    }
    return {InterfaceClassification::classifyInterface(facts.name, facts.isLoopback, namedVirtual),
            namedVirtual};
}

void LinuxLinkClassifier::probeSysfs(LinkFacts& facts, const std::filesystem::path& classNet)
{
    // Kernel link names never hold a slash, but a name is outside input to a path all the same.
    if (facts.name.empty() || facts.name == "." || facts.name == ".." ||
        facts.name.find('/') != std::string::npos) {
        return;
    }
    const auto device = classNet / facts.name;
    std::error_code error;
    // With the error_code overload a failed lookup counts as not wireless instead of throwing.
    facts.isWireless = std::filesystem::exists(device / "wireless", error) ||
                       std::filesystem::exists(device / "phy80211", error);
    const std::string uevent = FileContents::read(device / "uevent").bytes;
    for (const std::string_view line : splitLines(uevent)) {
        if (line == "DEVTYPE=wwan") {
            facts.isWwan = true;
        }
    }
}

} // namespace nimbrel
