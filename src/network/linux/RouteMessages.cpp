// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RouteMessages.h"

#include "base/linux/NetlinkSocket.h"

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace nimbrel::netlink {

namespace {

// Appends one attribute and pads it to the next 4-byte boundary. The body must already end on such
// a boundary, which headerBytes and earlier calls ensure, and the value plus its header must fit
// the 16-bit length.
void appendAttribute(std::vector<std::byte>& body, std::uint16_t type, Bytes value)
{
    nlattr header{};
    // The length leaves out the padding: a 5-byte value gives 9, yet takes up 12 bytes in the
    // body.
    header.nla_len = static_cast<std::uint16_t>(NLA_HDRLEN + value.size());
    header.nla_type = type;
    const std::size_t start = body.size();
    const auto* headerStart = reinterpret_cast<const std::byte*>(&header);
    body.insert(body.end(), headerStart, headerStart + NLA_HDRLEN);
    body.insert(body.end(), value.begin(), value.end());
    // The bytes added by resize are zero, so the padding holds no stray data.
    body.resize(start + NLA_ALIGN(header.nla_len));
}

template <typename T>
std::vector<std::byte> headerBytes(const T& header)
{
    // Rounded up so that the first attribute appended after the header starts aligned.
    std::vector<std::byte> body(NLMSG_ALIGN(sizeof(T)));
    std::memcpy(body.data(), &header, sizeof(T));
    return body;
}

} // namespace

std::optional<LinkMessage> parseLink(Bytes payload)
{
    const auto header = readHeader<ifinfomsg>(payload);
    // The header's index is signed; turning away zero and negatives here keeps the later cast to
    // unsigned exact.
    if (!header || header->ifi_index <= 0) {
        return std::nullopt;
    }
    const AttributeTable attributes(attributesAfter(payload, sizeof(ifinfomsg)), IFLA_MAX);
    auto name = attributes.string(IFLA_IFNAME);
    if (!name || name->empty()) {
        return std::nullopt;
    }
    LinkMessage link;
    link.index = static_cast<std::uint32_t>(header->ifi_index);
    link.name = std::move(*name);
    link.flags = header->ifi_flags;
    link.hardwareType = header->ifi_type;
    // The kind sits one level down, inside the link info. A link without that info keeps an empty
    // optional, not an empty string.
    if (const auto info = attributes.get(IFLA_LINKINFO)) {
        link.kind = AttributeTable(*info, IFLA_INFO_MAX).string(IFLA_INFO_KIND);
    }
    if (const auto stats = attributes.value<rtnl_link_stats64>(IFLA_STATS64)) {
        link.receivedBytes = stats->rx_bytes;
        link.transmittedBytes = stats->tx_bytes;
    }
    return link;
}

std::optional<LinkStatisticsMessage> parseLinkStatistics(Bytes payload)
{
    const auto header = readHeader<if_stats_msg>(payload);
    if (!header || header->ifindex == 0) {
        return std::nullopt;
    }
    const AttributeTable attributes(attributesAfter(payload, sizeof(if_stats_msg)), IFLA_STATS_MAX);
    // Only the two leading counters are needed; older kernels send shorter structures.
    const auto stats = attributes.get(IFLA_STATS_LINK_64);
    // Four 64-bit fields make 32 bytes: two packet counts, then received and transmitted bytes at
    // offsets 16 and 24.
    if (!stats || stats->size() < 4 * sizeof(std::uint64_t)) {
        return std::nullopt;
    }
    rtnl_link_stats64 counters{};
    // The smaller size bounds the copy both ways: a shorter structure leaves the remaining fields
    // zero, a longer one is cut off.
    std::memcpy(&counters, stats->data(), std::min(stats->size(), sizeof counters));
    return LinkStatisticsMessage{header->ifindex, counters.rx_bytes, counters.tx_bytes};
}

std::optional<std::uint32_t> parseRouteOutputInterface(Bytes payload)
{
    const auto header = readHeader<rtmsg>(payload);
    if (!header) {
        return std::nullopt;
    }
    const AttributeTable attributes(attributesAfter(payload, sizeof(rtmsg)), RTA_MAX);
    return attributes.value<std::uint32_t>(RTA_OIF);
}

int dumpLinks(NetlinkSocket& socket, bool withStatistics, std::vector<LinkMessage>& links)
{
    links.clear();
    const auto request = linkDumpRequest(withStatistics);
    const int error = socket.dump(
        RTM_GETLINK, request,
        [&](const Message& message) {
            if (message.type != RTM_NEWLINK) {
                return;
            }
            // A message that parseLink rejects is skipped without failing the dump.
            if (auto link = parseLink(message.payload)) {
                links.push_back(std::move(*link));
            }
        },
        [&] { links.clear(); });
    if (error != 0) {
        links.clear();
    }
    return error;
}

std::vector<std::byte> linkDumpRequest(bool withStatistics)
{
    ifinfomsg header{};
    header.ifi_family = AF_UNSPEC;
    auto body = headerBytes(header);
    // Without statistics the mask asks the kernel to leave the counters out; with them no mask
    // attribute is sent at all.
    const std::uint32_t mask = withStatistics ? 0u : RTEXT_FILTER_SKIP_STATS;
    if (mask != 0) {
        appendAttribute(body, IFLA_EXT_MASK, std::as_bytes(std::span(&mask, 1)));
    }
    return body;
}

std::vector<std::byte> linkStatisticsDumpRequest()
{
    if_stats_msg header{};
    header.family = AF_UNSPEC;
    // The index stays zero, so the request names no single link.
    header.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    return headerBytes(header);
}

std::vector<std::byte> routeLookupRequest(int family, Bytes destination)
{
    rtmsg header{};
    header.rtm_family = static_cast<unsigned char>(family);
    // The prefix length is in bits and covers the whole address: 4 bytes give 32, 16 bytes give
    // 128. The destination's size must match the family.
    header.rtm_dst_len = static_cast<unsigned char>(destination.size() * 8);
    auto body = headerBytes(header);
    appendAttribute(body, RTA_DST, destination);
    return body;
}

} // namespace nimbrel::netlink
