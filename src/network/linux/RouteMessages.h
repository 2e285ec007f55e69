// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/linux/NetlinkAttributes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::netlink {

// One RTM_NEWLINK message.
struct LinkMessage {
    std::uint32_t index = 0;
    std::string name;
    std::uint32_t flags = 0;        // IFF_*
    std::uint16_t hardwareType = 0; // ARPHRD_*
    std::optional<std::string> kind;
    // IFLA_STATS64, when the kernel included it.
    std::optional<std::uint64_t> receivedBytes;
    std::optional<std::uint64_t> transmittedBytes;
};

// One RTM_NEWSTATS message with IFLA_STATS_LINK_64.
struct LinkStatisticsMessage {
    std::uint32_t index = 0;
    std::uint64_t receivedBytes = 0;
    std::uint64_t transmittedBytes = 0;
};

// Absent for a message too short for its header or without a name.
std::optional<LinkMessage> parseLink(Bytes payload);
std::optional<LinkStatisticsMessage> parseLinkStatistics(Bytes payload);
// The output interface of an RTM_NEWROUTE answer.
std::optional<std::uint32_t> parseRouteOutputInterface(Bytes payload);

class NetlinkSocket;

// Every link, from one RTM_GETLINK dump (with IFLA_STATS64 when `withStatistics`). Returns 0 or
// an errno; on failure `links` is empty.
int dumpLinks(NetlinkSocket& socket, bool withStatistics, std::vector<LinkMessage>& links);

// Request bodies.
std::vector<std::byte> linkDumpRequest(bool withStatistics);
std::vector<std::byte> linkStatisticsDumpRequest();
std::vector<std::byte> routeLookupRequest(int family, Bytes destination);

} // namespace nimbrel::netlink
