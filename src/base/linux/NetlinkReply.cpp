// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/linux/NetlinkReply.h"

#include <cerrno>
#include <linux/netlink.h>

namespace nimbrel::netlink {

// Splits a netlink datagram into messages and picks out those that answer one request. The walker
// checks each header before passing the payload to a callback, which can end the walk by returning
// false; the reader does so at the message that completes the answer. The reader's finished and
// interrupted marks last across calls, so an object serves a single request and is fed datagrams
// until it is finished. Payloads are views into the datagram, not copies.
bool forEachMessage(Bytes datagram,
                    const std::function<bool(std::uint16_t, std::uint16_t, std::uint32_t,
                                             std::uint32_t, Bytes)>& visit)
{
    while (!datagram.empty()) {
        if (datagram.size() < sizeof(nlmsghdr)) {
            return false;
        }
        nlmsghdr header;
        std::memcpy(&header, datagram.data(), sizeof header);
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > datagram.size()) {
            return false;
        }
        const Bytes payload = datagram.subspan(NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN);
        if (!visit(header.nlmsg_type, header.nlmsg_flags, header.nlmsg_seq, header.nlmsg_pid,
                   payload)) {
            // A stop asked for by the visitor counts as well formed; whatever follows is not
            // examined.
            return true;
        }
        const std::size_t advance = NLMSG_ALIGN(header.nlmsg_len);
        if (advance >= datagram.size()) {
            return true;
        }
        datagram = datagram.subspan(advance);
    }
    return true;
}

int errorNumberOfStatus(int status)
{
    // The kernel's errors run from -1 to -4095 (MAX_ERRNO).
    constexpr int largestErrno = 4095;
    if (status >= 0) {
        return 0;
    }
    // The range is tested first because negating INT_MIN would overflow. A status of -2 gives 2,
    // and -5000 gives EBADMSG.
    return status >= -largestErrno ? -status : EBADMSG;
}

int ReplyReader::read(Bytes datagram, const MessageHandler& handler)
{
    int error = 0;
    const bool wellFormed =
        forEachMessage(datagram, [&](std::uint16_t type, std::uint16_t flags,
                                     std::uint32_t sequence, std::uint32_t port, Bytes payload) {
            if (sequence != m_sequence || port != m_port) {
                return true;
            }
            // Tested before the type, so a mark on the closing message counts too. Reading goes
            // on, and the caller decides whether to repeat the dump.
            if (flags & NLM_F_DUMP_INTR) {
                m_interrupted = true;
            }
            if (type == NLMSG_DONE) {
                m_finished = true;
                // A dump may end with its error in the DONE message.
                if (payload.size() >= sizeof(int)) {
                    int status;
                    std::memcpy(&status, payload.data(), sizeof status);
                    error = errorNumberOfStatus(status);
                }
                return false;
            }
            if (type == NLMSG_ERROR) {
                m_finished = true;
                const auto answer = readHeader<nlmsgerr>(payload);
                // A status of 0 is a plain acknowledgement: the answer is finished without the
                // handler being called.
                error = !answer ? EBADMSG : errorNumberOfStatus(answer->error);
                return false;
            }
            handler(Message{type, flags, payload});
            if (!m_isDump) {
                m_finished = true;
                return false;
            }
            return true;
        });
    // A completing message ends the walk, so a malformed datagram leaves the reader unfinished;
    // callers must also stop on the returned error.
    if (!wellFormed && error == 0) {
        return EBADMSG;
    }
    return error;
}

} // namespace nimbrel::netlink
