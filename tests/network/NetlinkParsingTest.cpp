// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing of rtnetlink messages, on messages built here byte by byte, including malformed ones
// that claim more bytes than they have.
#include "base/linux/NetlinkReply.h"
#include "network/linux/RouteMessages.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <gtest/gtest.h>

using namespace nimbrel::netlink;

namespace {

using Buffer = std::vector<std::byte>;

// Appends the bytes of a fixed header and zero-fills up to the next multiple of four, where the
// first attribute or payload has to begin. The start is kept as an offset, not a pointer, because
// the resize may move the buffer.
template <typename T>
void appendRaw(Buffer& buffer, const T& value)
{
    const std::size_t start = buffer.size();
    buffer.resize(start + NLMSG_ALIGN(sizeof(T)));
    std::memcpy(buffer.data() + start, &value, sizeof(T));
}

// Room is taken for the real data, while claimedLength changes only the length written in the
// header. A test can so make an attribute lie about its size without the buffer itself being
// malformed. The header holds the unpadded length, and only the room is rounded up.
void appendAttribute(Buffer& buffer, std::uint16_t type, const void* data, std::size_t size,
                     std::optional<std::uint16_t> claimedLength = std::nullopt)
{
    nlattr header{static_cast<std::uint16_t>(claimedLength.value_or(NLA_HDRLEN + size)), type};
    const std::size_t start = buffer.size();
    buffer.resize(start + NLA_ALIGN(NLA_HDRLEN + size));
    std::memcpy(buffer.data() + start, &header, sizeof header);
    std::memcpy(buffer.data() + start + NLA_HDRLEN, data, size);
}

void appendString(Buffer& buffer, std::uint16_t type, const char* text)
{
    // The terminator counts as data: "eth0" gives 5 bytes, a length of 9 and 12 bytes of room.
    appendAttribute(buffer, type, text, std::strlen(text) + 1);
}

// Builds only what follows the nlmsghdr, which is what parseLink takes; a test of whole datagrams
// has to put that header in front. A null kind leaves out IFLA_LINKINFO altogether.
Buffer linkMessage(int index, const char* name, unsigned flags, const char* kind,
                   std::uint64_t received, std::uint64_t sent)
{
    Buffer payload;
    ifinfomsg header{};
    header.ifi_index = index;
    header.ifi_flags = flags;
    header.ifi_type = 1; // ARPHRD_ETHER
    appendRaw(payload, header);
    appendString(payload, IFLA_IFNAME, name);
    if (kind) {
        // The kind is nested: its attribute is built in a buffer of its own first, so that the
        // enclosing attribute's length is known when it is written.
        Buffer info;
        appendString(info, IFLA_INFO_KIND, kind);
        appendAttribute(payload, IFLA_LINKINFO, info.data(), info.size());
    }
    rtnl_link_stats64 stats{};
    stats.rx_bytes = received;
    stats.tx_bytes = sent;
    appendAttribute(payload, IFLA_STATS64, &stats, sizeof stats);
    return payload;
}

} // namespace

TEST(NetlinkParsing, LinkMessage)
{
    const Buffer payload =
        linkMessage(7, "veth0", IFF_UP | IFF_RUNNING, "veth", 5'000'000'000ULL, 42);
    const auto link = parseLink(payload);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->index, 7u);
    EXPECT_EQ(link->name, "veth0");
    EXPECT_EQ(link->flags, unsigned(IFF_UP | IFF_RUNNING));
    EXPECT_EQ(link->kind, "veth");
    // Counters past 4 GiB arrive whole: no 32-bit wrap.
    EXPECT_EQ(link->receivedBytes, 5'000'000'000ULL);
    EXPECT_EQ(link->transmittedBytes, 42u);

    EXPECT_EQ(parseLink(linkMessage(8, "eth0", 0, nullptr, 0, 0))->kind, std::nullopt);
    EXPECT_FALSE(parseLink(Buffer(sizeof(ifinfomsg) - 1)).has_value()) << "short header";
    // The kernel numbers links from 1, so index 0 names no link even when the rest is well formed.
    EXPECT_FALSE(parseLink(linkMessage(0, "x", 0, nullptr, 0, 0)).has_value()) << "index 0";
}

TEST(NetlinkParsing, AttributesNeverReadPastTheMessage)
{
    Buffer attributes;
    appendString(attributes, IFLA_IFNAME, "eth0");
    // Claims 200 bytes where 8 remain.
    const std::uint32_t mtu = 1500;
    appendAttribute(attributes, IFLA_MTU, &mtu, sizeof mtu, 200);
    const AttributeTable table(attributes, IFLA_MAX);
    // The bad length ends the reading but does not discard the name read before it.
    EXPECT_TRUE(table.wasTruncated());
    EXPECT_EQ(table.string(IFLA_IFNAME), "eth0");
    EXPECT_FALSE(table.get(IFLA_MTU).has_value());

    Buffer tiny;
    appendAttribute(tiny, IFLA_MTU, &mtu, sizeof mtu, 2); // shorter than its own header
    EXPECT_TRUE(AttributeTable(tiny, IFLA_MAX).wasTruncated());

    Buffer unterminated;
    // Four bytes leave out the terminator, so the text has no end inside the attribute.
    appendAttribute(unterminated, IFLA_IFNAME, "eth0", 4);
    EXPECT_EQ(AttributeTable(unterminated, IFLA_MAX).string(IFLA_IFNAME), std::nullopt);

    Buffer shortValue;
    const std::uint16_t half = 1;
    // The length is 6 but the room is 8, so a reader going by the room would take two padding
    // bytes as part of the value.
    appendAttribute(shortValue, IFLA_MTU, &half, sizeof half);
    EXPECT_EQ(AttributeTable(shortValue, IFLA_MAX).value<std::uint32_t>(IFLA_MTU), std::nullopt);

    // Types beyond the table are skipped, not stored out of bounds.
    Buffer unknown;
    appendAttribute(unknown, IFLA_MAX + 5, &mtu, sizeof mtu);
    const AttributeTable skipped(unknown, IFLA_MAX);
    // The attribute is well formed apart from its type, so skipping it must not count as
    // truncation.
    EXPECT_FALSE(skipped.wasTruncated());
    EXPECT_FALSE(skipped.get(IFLA_MAX + 5).has_value());
}

TEST(NetlinkParsing, MessagesNeverReadPastTheDatagram)
{
    const Buffer payload = linkMessage(3, "wlan0", IFF_UP, nullptr, 1, 2);
    Buffer datagram;
    nlmsghdr header{};
    // NLMSG_LENGTH adds the 16 header bytes to the payload.
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(payload.size()));
    header.nlmsg_type = RTM_NEWLINK;
    header.nlmsg_seq = 9;
    appendRaw(datagram, header);
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    datagram.resize(NLMSG_ALIGN(datagram.size()));

    int visited = 0;
    auto visit = [&](std::uint16_t type, std::uint16_t, std::uint32_t sequence, std::uint32_t,
                     Bytes body) {
        ++visited;
        EXPECT_EQ(type, RTM_NEWLINK);
        EXPECT_EQ(sequence, 9u);
        EXPECT_EQ(parseLink(body)->name, "wlan0");
        return true;
    };
    EXPECT_TRUE(forEachMessage(datagram, visit));
    EXPECT_EQ(visited, 1);

    // The same message claiming to be longer than what arrived.
    Buffer lying = datagram;
    // Only the length changes; type and sequence stay as visit expects them, so nothing but the 64
    // missing bytes can cause the refusal.
    header.nlmsg_len = static_cast<std::uint32_t>(datagram.size() + 64);
    std::memcpy(lying.data(), &header, sizeof header);
    visited = 0;
    EXPECT_FALSE(forEachMessage(lying, visit));
    EXPECT_EQ(visited, 0);
    EXPECT_FALSE(forEachMessage(Bytes(datagram.data(), 8), visit)) << "half a header";
}

TEST(NetlinkParsing, StatisticsMessage)
{
    Buffer payload;
    if_stats_msg header{};
    header.ifindex = 12;
    appendRaw(payload, header);
    rtnl_link_stats64 stats{};
    // Cut to 32 bits, this value would read as 0.
    stats.rx_bytes = 1ULL << 40;
    stats.tx_bytes = 77;
    appendAttribute(payload, IFLA_STATS_LINK_64, &stats, sizeof stats);
    const auto entry = parseLinkStatistics(payload);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->index, 12u);
    EXPECT_EQ(entry->receivedBytes, 1ULL << 40);
    EXPECT_EQ(entry->transmittedBytes, 77u);

    Buffer truncated;
    appendRaw(truncated, header);
    // The first 16 bytes hold just the two packet counters, and rx_bytes begins after them. The
    // attribute's length is honest here, so the refusal must come from the size of the structure.
    appendAttribute(truncated, IFLA_STATS_LINK_64, &stats, 16);
    EXPECT_FALSE(parseLinkStatistics(truncated).has_value());
}

TEST(NetlinkParsing, AStatusBecomesAnErrnoWithoutOverflow)
{
    EXPECT_EQ(errorNumberOfStatus(0), 0);
    // Netlink reports errors as negative numbers, so a positive status is no error.
    EXPECT_EQ(errorNumberOfStatus(7), 0);
    EXPECT_EQ(errorNumberOfStatus(-ENOBUFS), ENOBUFS);
    // The greatest errno the kernel encodes this way; the next value down is already refused.
    EXPECT_EQ(errorNumberOfStatus(-4095), 4095);
    // Not an errno: a crafted reply, which must not be negated into an overflow.
    EXPECT_EQ(errorNumberOfStatus(-4096), EBADMSG);
    // The smallest int has no positive counterpart, so the range has to be checked before the sign
    // is turned.
    EXPECT_EQ(errorNumberOfStatus(std::numeric_limits<int>::min()), EBADMSG);
}
