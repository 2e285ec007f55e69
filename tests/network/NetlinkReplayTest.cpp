// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Replies recorded from a real kernel (tests/network/replies), replayed through the reply
// reader datagram by datagram, as the socket hands them over, and altered where the kernel
// rarely or never answers that way: another request's answer, errors, an interrupted dump and a
// datagram cut short.
#include "base/linux/NetlinkReply.h"
#include "network/linux/LinkTable.h"
#include "network/linux/RouteMessages.h"
#include "support/RecordedReply.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace nimbrel;
using namespace nimbrel::netlink;

namespace {

using Buffer = std::vector<std::byte>;

// What the recorded replies answered.
constexpr std::uint32_t recordedSequence = 1;
// The recorded headers carry this port and the sequence above, and replay() expects both unless
// told otherwise. Replies recorded anew need constants to match, or the reader passes all their
// messages over.
constexpr std::uint32_t recordedPort = 19404;

Buffer recorded(const std::string& name)
{
    return nimbrel::testing::recordedReply(NIMBREL_REPLIES_DIR, name);
}

// One buffer for each datagram, in the order received: the first holds lo and ifb0, the second
// ifb1 and eth0, the third the closing DONE. Several tests below count on this split.
std::vector<Buffer> recordedLinkDump()
{
    return {recorded("link-dump-0.bin"), recorded("link-dump-1.bin"), recorded("link-dump-2.bin")};
}

// The header of each message in `datagram`, to alter in place.
template <typename Alter>
void alterHeaders(Buffer& datagram, Alter alter)
{
    for (std::size_t offset = 0; offset + sizeof(nlmsghdr) <= datagram.size();) {
        nlmsghdr header;
        // Copied out and back because a byte buffer promises no alignment for a header.
        std::memcpy(&header, datagram.data() + offset, sizeof header);
        alter(header);
        std::memcpy(datagram.data() + offset, &header, sizeof header);
        // Steps by the length as the callback left it. A callback that changes nlmsg_len therefore
        // also decides where the next header is looked for, and it must not set it to zero, or the
        // walk would stand still.
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
}

// Overwrites the int right behind the first message header, which is where DONE carries its
// status. The datagram must therefore begin with that message.
void writeStatus(Buffer& datagram, int status)
{
    std::memcpy(datagram.data() + NLMSG_HDRLEN, &status, sizeof status);
}

// A message handed over, kept beyond the datagram it came in.
struct Handed {
    std::uint16_t type;
    Buffer payload;
};

// What one run of replay() came to. The names are those of the messages that parse as links, so
// they repeat part of the messages list. An answer that is not finished and has no error means
// that the datagrams ran out first. The datagram that ended the run is counted among those read.
struct Replay {
    std::vector<std::string> names; // of the links handed over
    std::vector<Handed> messages;
    int error = 0;
    bool finished = false;
    bool interrupted = false;
    std::size_t datagramsRead = 0;
};

// Feeds the datagrams in order, as the socket does: until the answer is finished or an error.
Replay replay(const std::vector<Buffer>& datagrams, bool isDump,
              std::uint32_t sequence = recordedSequence, std::uint32_t port = recordedPort)
{
    Replay result;
    // One reader serves the whole run, since being finished or interrupted is a matter of the
    // answer and not of a single datagram.
    ReplyReader reader(sequence, port, isDump);
    for (const Buffer& datagram : datagrams) {
        ++result.datagramsRead;
        // Messages are collected as they are handed over, so those in front of a bad one are kept
        // even when the read then returns an error.
        result.error = reader.read(datagram, [&](const Message& message) {
            result.messages.push_back(
                {message.type, Buffer(message.payload.begin(), message.payload.end())});
            if (const auto link = parseLink(message.payload)) {
                result.names.push_back(link->name);
            }
        });
        if (result.error != 0 || reader.finished()) {
            break;
        }
    }
    result.finished = reader.finished();
    result.interrupted = reader.interrupted();
    return result;
}

} // namespace

TEST(NetlinkReplay, ARecordedDumpIsReadWholeAndEndsAtItsDone)
{
    const Replay links = replay(recordedLinkDump(), true);
    EXPECT_EQ(links.error, 0);
    EXPECT_TRUE(links.finished);
    EXPECT_FALSE(links.interrupted);
    EXPECT_EQ(links.datagramsRead, 3u);
    EXPECT_EQ(links.names, (std::vector<std::string>{"lo", "ifb0", "ifb1", "eth0"}));

    const Replay statistics = replay({recorded("stats-dump-0.bin")}, true);
    EXPECT_EQ(statistics.error, 0);
    EXPECT_TRUE(statistics.finished);
    // DONE ends the dump but is not handed over: the four messages are all statistics.
    ASSERT_EQ(statistics.messages.size(), 4u);
    for (const Handed& message : statistics.messages) {
        EXPECT_EQ(message.type, RTM_NEWSTATS);
        EXPECT_TRUE(parseLinkStatistics(message.payload).has_value());
    }
}

TEST(NetlinkReplay, ARequestEndsAtItsAnswer)
{
    // What follows the answer in the same datagram is not read: a request has one answer.
    Buffer datagram = recorded("route-lookup-0.bin");
    const Buffer extra = recorded("route-lookup-0.bin");
    datagram.insert(datagram.end(), extra.begin(), extra.end());

    // Read as a single request, not a dump, so the first answer finishes it without a DONE.
    const Replay route = replay({datagram}, false);
    EXPECT_EQ(route.error, 0);
    EXPECT_TRUE(route.finished);
    ASSERT_EQ(route.messages.size(), 1u);
    EXPECT_EQ(parseRouteOutputInterface(route.messages[0].payload), 4u);
}

TEST(NetlinkReplay, AnswersToAnotherRequestOrPortArePassedOver)
{
    struct Case {
        const char* what;
        std::uint32_t sequence;
        std::uint32_t port;
    } const cases[] = {
        {"a late answer to an earlier request", recordedSequence + 1, recordedPort},
        {"an answer for another port", recordedSequence, recordedPort + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recordings stay as they are and the reader expects something else: sequence 2 where
        // they carry 1, or port 19405 where they carry 19404.
        const Replay passedOver = replay(recordedLinkDump(), true, c.sequence, c.port);
        EXPECT_EQ(passedOver.error, 0);
        EXPECT_FALSE(passedOver.finished); // its DONE is not ours either: keep reading
        EXPECT_TRUE(passedOver.messages.empty());
    }

    // A stale answer in front of ours, in the same datagram, is skipped and ours is read.
    Buffer stale = recorded("link-dump-0.bin");
    alterHeaders(stale, [](nlmsghdr& header) { header.nlmsg_seq = recordedSequence - 1; });
    std::vector<Buffer> datagrams = recordedLinkDump();
    // The stale copy repeats lo and ifb0, so reading it by mistake would give six names in place
    // of four.
    datagrams[1].insert(datagrams[1].begin(), stale.begin(), stale.end());
    const Replay mixed = replay(datagrams, true);
    EXPECT_TRUE(mixed.finished);
    EXPECT_EQ(mixed.names, (std::vector<std::string>{"lo", "ifb0", "ifb1", "eth0"}));
}

TEST(NetlinkReplay, AnErrorOrAStatusEndsTheAnswerWithItsErrno)
{
    Buffer doneWithStatus = recorded("link-dump-2.bin");
    // The kernel sends a status as a negative errno; the reader is expected to return it as a
    // positive one.
    writeStatus(doneWithStatus, -EINTR);
    Buffer doneWithImpossibleStatus = recorded("link-dump-2.bin");
    writeStatus(doneWithImpossibleStatus, INT_MIN);
    Buffer errorCutShort = recorded("route-error-0.bin");
    // NLMSG_LENGTH(2) is 16 + 2 = 18, a whole message header with half of the four-byte error
    // code. The datagram is cut to the same size, so the length is true and only the content is
    // too short.
    alterHeaders(errorCutShort, [](nlmsghdr& header) { header.nlmsg_len = NLMSG_LENGTH(2); });
    errorCutShort.resize(NLMSG_LENGTH(2));

    struct Case {
        const char* what;
        std::vector<Buffer> datagrams;
        bool isDump;
        int error;
        // Links handed over before the status arrived are kept: the dump that ends in EINTR still
        // has its four.
        std::size_t messages;
    } const cases[] = {
        {"NLMSG_ERROR", {recorded("route-error-0.bin")}, false, ENETUNREACH, 0},
        {"NLMSG_DONE with a status",
         {recorded("link-dump-0.bin"), recorded("link-dump-1.bin"), doneWithStatus},
         true,
         EINTR,
         4},
        {"NLMSG_DONE with a status no errno has", {doneWithImpossibleStatus}, true, EBADMSG, 0},
        {"NLMSG_ERROR too short for its header", {errorCutShort}, false, EBADMSG, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Replay ended = replay(c.datagrams, c.isDump);
        EXPECT_EQ(ended.error, c.error);
        // An error that arrives as a message finishes the answer, unlike a datagram cut short,
        // which fails without finishing it.
        EXPECT_TRUE(ended.finished);
        EXPECT_EQ(ended.messages.size(), c.messages);
    }
}

TEST(NetlinkReplay, ADumpTheKernelMarksInterruptedIsReportedSo)
{
    std::vector<Buffer> datagrams = recordedLinkDump();
    // Only the middle datagram is marked, so the reader has to remember the mark until the DONE,
    // which does not carry it here.
    alterHeaders(datagrams[1], [](nlmsghdr& header) { header.nlmsg_flags |= NLM_F_DUMP_INTR; });
    const Replay interrupted = replay(datagrams, true);
    EXPECT_EQ(interrupted.error, 0);
    EXPECT_TRUE(interrupted.finished);
    EXPECT_TRUE(interrupted.interrupted); // so the socket asks again and drops this dump

    // The kernel may also mark only the DONE.
    datagrams = recordedLinkDump();
    alterHeaders(datagrams[2], [](nlmsghdr& header) { header.nlmsg_flags |= NLM_F_DUMP_INTR; });
    EXPECT_TRUE(replay(datagrams, true).interrupted);
}

TEST(NetlinkReplay, ATruncatedDatagramHandsOverWhatFitsAndFails)
{
    const Buffer whole = recorded("link-dump-0.bin");
    nlmsghdr first;
    std::memcpy(&first, whole.data(), sizeof first);
    // Where the second message starts. The cuts are worked out from the recording: 8 bytes past
    // this point is half of the second header, which leaves the first message whole and one link
    // to hand over.
    const std::size_t second = NLMSG_ALIGN(first.nlmsg_len);

    struct Case {
        const char* what;
        std::size_t keep;
        std::size_t links;
    } const cases[] = {
        {"cut inside the first header", 10, 0},
        {"cut inside the first message", first.nlmsg_len - 1, 0},
        {"cut inside the second header", second + 8, 1},
        {"cut inside the second message", whole.size() - 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Buffer cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep));
        // The second datagram is sound and there to be left unread: a count of one shows that the
        // error stopped the run.
        const Replay truncated = replay({cut, recorded("link-dump-1.bin")}, true);
        EXPECT_EQ(truncated.error, EBADMSG);
        EXPECT_FALSE(truncated.finished);
        EXPECT_EQ(truncated.datagramsRead, 1u);
        EXPECT_EQ(truncated.names.size(), c.links);
    }
}

TEST(NetlinkReplay, LinkNotificationsKeepTheTableOfLinks)
{
    LinkTable::Links links;
    for (const Buffer& datagram : recordedLinkDump()) {
        ASSERT_TRUE(forEachMessage(datagram, [&](std::uint16_t type, std::uint16_t flags,
                                                 std::uint32_t, std::uint32_t, Bytes payload) {
            LinkTable::apply(links, Message{type, flags, payload});
            return true;
        }));
    }
    ASSERT_EQ(links.size(), 4u); // DONE changes nothing
    // The table is keyed by index, so the link has to be looked up by name. Zero can stand for not
    // found because no link has that index.
    std::uint32_t ifb0 = 0;
    for (const auto& [index, link] : links) {
        if (link.name == "ifb0") {
            ifb0 = index;
        }
    }
    ASSERT_NE(ifb0, 0u);

    // The same link deleted: a DELLINK carries the link's header.
    Buffer deleted = recorded("link-dump-0.bin");
    // Turns both messages of the datagram into deletions, which takes the table from four links to
    // two.
    alterHeaders(deleted, [](nlmsghdr& header) { header.nlmsg_type = RTM_DELLINK; });
    forEachMessage(deleted, [&](std::uint16_t type, std::uint16_t flags, std::uint32_t,
                                std::uint32_t, Bytes payload) {
        LinkTable::apply(links, Message{type, flags, payload});
        return true;
    });
    EXPECT_EQ(links.size(), 2u); // lo and ifb0 are gone
    EXPECT_FALSE(links.contains(ifb0));

    // Messages that are too short change nothing.
    const std::byte shortPayload[4]{};
    LinkTable::apply(links, Message{RTM_NEWLINK, 0, shortPayload});
    LinkTable::apply(links, Message{RTM_DELLINK, 0, shortPayload});
    EXPECT_EQ(links.size(), 2u);
}
