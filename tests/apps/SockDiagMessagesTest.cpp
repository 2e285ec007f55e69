// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/linux/SockDiagMessages.h"

#include <arpa/inet.h>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/tcp.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

using namespace nimbrel;

namespace {

// An answer's message as the kernel lays it out: the header, then its attributes, each padded to
// four bytes.
struct Message {
    inet_diag_msg header{};
    std::vector<std::byte> attributes;

    // The length field counts the attribute's header and value but not the padding, while the
    // buffer grows by the padded size: a 5-byte value gives length 9 and takes up 12 bytes. The
    // resize fills with zeros, so the padding is zero and the next attribute starts aligned.
    void add(std::uint16_t type, const void* value, std::size_t size)
    {
        nlattr attribute{static_cast<std::uint16_t>(NLA_HDRLEN + size), type};
        const std::size_t at = attributes.size();
        attributes.resize(at + NLA_ALIGN(NLA_HDRLEN + size));
        std::memcpy(attributes.data() + at, &attribute, sizeof attribute);
        std::memcpy(attributes.data() + at + NLA_HDRLEN, value, size);
    }

    // The result starts at the inet_diag_msg, with no netlink message header before it, since that
    // is the payload parseTcpSocket is given.
    std::vector<std::byte> bytes() const
    {
        std::vector<std::byte> all(NLMSG_ALIGN(sizeof header));
        std::memcpy(all.data(), &header, sizeof header);
        all.insert(all.end(), attributes.begin(), attributes.end());
        return all;
    }
};

Message connected(std::uint8_t family, const char* source, const char* destination)
{
    Message message;
    message.header.idiag_family = family;
    message.header.idiag_uid = 1000;
    message.header.idiag_inode = 4242;
    // The kernel splits the 64-bit cookie into two 32-bit halves, the low one first: 0x01234567
    // above 0x89abcdef makes 0x0123456789abcdef.
    message.header.id.idiag_cookie[0] = 0x89abcdef;
    message.header.id.idiag_cookie[1] = 0x01234567;
    // For AF_INET only the first 4 of the 16 address bytes are written; the rest stay zero.
    inet_pton(family, source, message.header.id.idiag_src);
    inet_pton(family, destination, message.header.id.idiag_dst);
    tcp_info info{};
    info.tcpi_bytes_acked = 123'456;
    info.tcpi_bytes_received = 7'890;
    message.add(INET_DIAG_INFO, &info, sizeof info);
    const std::uint64_t cgroup = 9'876;
    // The cgroup goes last so that a message cut within its final 12 bytes still holds the whole
    // tcp_info, which the truncation test relies on.
    message.add(INET_DIAG_CGROUP_ID, &cgroup, sizeof cgroup);
    return message;
}

} // namespace

// The owner, the cgroup and both counts of a connected socket; loopback by its own address.
TEST(SockDiagMessages, ReadsEachSocketsOwnerCgroupAndBytes)
{
    // Two cases pair an outside source with a loopback destination and expect false, so a parser
    // that looked at the destination would fail. The ::ffff: case is IPv4 loopback mapped into
    // IPv6.
    const struct {
        std::uint8_t family;
        const char* source;
        const char* destination;
        bool loopback;
    } cases[] = {
        {AF_INET, "10.0.0.2", "93.184.216.34", false},
        {AF_INET, "127.0.0.1", "127.0.0.53", true},
        {AF_INET, "10.0.0.2", "127.0.0.1", false},
        {AF_INET6, "::1", "::1", true},
        {AF_INET6, "::ffff:127.0.0.1", "::ffff:127.0.0.1", true},
        {AF_INET6, "2001:db8::1", "::1", false},
    };
    for (const auto& each : cases) {
        const auto bytes = connected(each.family, each.source, each.destination).bytes();
        const auto sample = sockdiag::parseTcpSocket(bytes);
        ASSERT_TRUE(sample) << each.source;
        EXPECT_EQ(sample->cookie, 0x0123456789abcdefULL);
        EXPECT_EQ(sample->uid, 1000u);
        EXPECT_EQ(sample->inode, 4242u);
        EXPECT_EQ(sample->cgroupId, 9'876u);
        EXPECT_EQ(sample->bytesSent, 123'456u);
        EXPECT_EQ(sample->bytesReceived, 7'890u);
        EXPECT_EQ(sample->loopback, each.loopback) << each.source << " → " << each.destination;
    }
}

// Short, foreign or truncated messages give nothing, and never a read past their end.
TEST(SockDiagMessages, RefusesWhatItCannotReadWhole)
{
    const auto whole = connected(AF_INET, "10.0.0.2", "10.0.0.3").bytes();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // Cut inside the header or the tcp_info: nothing; cut only the cgroup: no cgroup.
        const auto sample = sockdiag::parseTcpSocket(std::span(whole).first(size));
        if (sample) {
            EXPECT_EQ(sample->cgroupId, 0u) << size;
            EXPECT_EQ(sample->bytesReceived, 7'890u) << size;
        }
    }

    Message foreign = connected(AF_INET, "10.0.0.2", "10.0.0.3");
    // Only the family changes; the attributes stay complete, so nothing else can account for the
    // refusal.
    foreign.header.idiag_family = AF_UNIX;
    EXPECT_FALSE(sockdiag::parseTcpSocket(foreign.bytes()));

    Message oldKernel = connected(AF_INET, "10.0.0.2", "10.0.0.3");
    oldKernel.attributes.clear();
    tcp_info info{};
    // The copy stops just before tcpi_bytes_received, so tcpi_bytes_acked, which precedes it, is
    // still there. One count without the other must give no sample, not a received count of zero.
    oldKernel.add(INET_DIAG_INFO, &info, offsetof(tcp_info, tcpi_bytes_received));
    EXPECT_FALSE(sockdiag::parseTcpSocket(oldKernel.bytes())) << "a tcp_info without the counts";

    // A valid header with no attributes has no counts to read, so the header alone must not yield
    // a sample.
    Message timeWait = connected(AF_INET, "10.0.0.2", "10.0.0.3");
    timeWait.attributes.clear();
    EXPECT_FALSE(sockdiag::parseTcpSocket(timeWait.bytes()));
}

// The request asks for TCP sockets in every state, with their tcp_info.
TEST(SockDiagMessages, AsksForEveryTcpSocketOfTheFamily)
{
    const auto bytes = sockdiag::tcpDumpRequest(AF_INET6);
    ASSERT_EQ(bytes.size(), sizeof(inet_diag_req_v2));
    inet_diag_req_v2 request{};
    std::memcpy(&request, bytes.data(), sizeof request);
    EXPECT_EQ(request.sdiag_family, AF_INET6);
    EXPECT_EQ(request.sdiag_protocol, IPPROTO_TCP);
    EXPECT_EQ(request.idiag_states, ~0U);
    // Extension n is asked for by bit n - 1: INET_DIAG_INFO is 2, so the value is 2. Comparing for
    // equality also rules out any other extension bit.
    EXPECT_EQ(request.idiag_ext, 1U << (INET_DIAG_INFO - 1));
}
