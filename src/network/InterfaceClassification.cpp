// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceClassification.h"

#include <array>

namespace nimbrel {

namespace {
// Sorts interfaces into kinds by case-sensitive name prefix. The virtual test walks this table,
// while classifyInterface takes its virtual flag from the caller and never consults the table.
constexpr std::array<std::string_view, 10> virtualPrefixes{
    "utun", "ipsec", "ppp", "bridge", "awdl", "llw", "anpi", "gif", "stf", "pktap"};
} // namespace

bool InterfaceClassification::isVirtualInterface(std::string_view name)
{
    for (const auto prefix : virtualPrefixes) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

NetworkInterface::InterfaceType
InterfaceClassification::classifyInterface(std::string_view name, bool isLoopback, bool isVirtual)
{
    using Type = NetworkInterface::InterfaceType;
    if (isLoopback || name.starts_with("lo")) {
        return Type::loopback;
    }
    if (name.starts_with("pdp_ip")) {
        return Type::cellular;
    }
    // Comes after the cellular test and before the "en" one: "pdp_ip0" flagged virtual stays
    // cellular, but "en5" flagged virtual is not wifi.
    if (isVirtual) {
        return Type::virtual_;
    }
    if (name.starts_with("en")) {
        return Type::wifi;
    }
    return Type::other;
}

} // namespace nimbrel
