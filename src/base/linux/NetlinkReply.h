// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/linux/NetlinkAttributes.h"

#include <cstdint>
#include <functional>

namespace nimbrel::netlink {

// One message of a reply, after the checks: it comes from the kernel, answers our request (port
// and sequence number) and fits in the datagram that carried it.
struct Message {
    std::uint16_t type;
    std::uint16_t flags;
    Bytes payload;
};

using MessageHandler = std::function<void(const Message&)>;

// Walks the messages of one datagram; stops at the first header that does not fit. Returns false
// when the datagram held a malformed message.
bool forEachMessage(
    Bytes datagram,
    const std::function<bool(std::uint16_t type, std::uint16_t flags, std::uint32_t sequence,
                             std::uint32_t port, Bytes payload)>& visit);

// The errno in the status of NLMSG_DONE or NLMSG_ERROR: 0 for success, the negated status for
// a kernel error, EBADMSG for a status no errno can have (a crafted message's INT_MIN included).
int errorNumberOfStatus(int status);

// Reads the answer to one request from the datagrams the kernel sends, one at a time. Only
// messages that carry the request's sequence number and our port belong to it; others are late
// answers to earlier requests and are passed over.
class ReplyReader {
public:
    ReplyReader(std::uint32_t sequence, std::uint32_t port, bool isDump)
        : m_sequence(sequence), m_port(port), m_isDump(isDump)
    {}

    // Hands each message of the answer in `datagram` to `handler`. Returns 0, the kernel's errno
    // (an NLMSG_ERROR, or a dump's NLMSG_DONE that carries a status), or EBADMSG when the
    // datagram held a malformed message; the messages before it have been handed over.
    int read(Bytes datagram, const MessageHandler& handler);

    // The answer is complete: a dump's NLMSG_DONE, a request's answer, or an error.
    bool finished() const { return m_finished; }
    // The kernel marked the dump inconsistent: the table changed while it was being read.
    bool interrupted() const { return m_interrupted; }

private:
    std::uint32_t m_sequence;
    std::uint32_t m_port;
    bool m_isDump;
    bool m_finished = false;
    bool m_interrupted = false;
};

} // namespace nimbrel::netlink
