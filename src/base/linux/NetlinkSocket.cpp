// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/linux/NetlinkSocket.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#ifndef NETLINK_GET_STRICT_CHK
#define NETLINK_GET_STRICT_CHK 12
#endif

namespace nimbrel::netlink {

namespace {

// Large enough for the kernel's dump chunks (at most 32 KiB unless one message is larger); a
// truncated datagram makes the buffer grow and the request start over.
constexpr std::size_t initialBufferSize = 64 * 1024;
constexpr std::size_t maximumBufferSize = 4 * 1024 * 1024;
// Requests sent in one datagram: their answers, a few hundred bytes each, fit in the default
// receive buffer before we read them, and each in its share of our buffer.
constexpr std::size_t batchSize = 48;
// Enough for every buffer size up to the maximum, and for a dump interrupted a few times.
constexpr int maximumAttempts = 5;
// Deep enough that a burst of events at start does not overflow before we read it.
constexpr int notificationBufferSize = 1024 * 1024;

} // namespace

static_assert(NetlinkSocket::routeProtocol == NETLINK_ROUTE);
static_assert(NetlinkSocket::sockDiagProtocol == NETLINK_SOCK_DIAG);

std::optional<NetlinkSocket> NetlinkSocket::open(int& error, std::initializer_list<unsigned> groups,
                                                 bool nonBlocking, int protocol)
{
    const int descriptor =
        ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), protocol);
    if (descriptor < 0) {
        error = errno;
        return std::nullopt;
    }
    const int on = 1;
    // Older kernels lack strict checking; the requests are valid either way.
    ::setsockopt(descriptor, SOL_NETLINK, NETLINK_GET_STRICT_CHK, &on, sizeof on);
    ::setsockopt(descriptor, SOL_NETLINK, NETLINK_EXT_ACK, &on, sizeof on);
    if (groups.size() > 0) {
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &notificationBufferSize,
                     sizeof notificationBufferSize);
    }

    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        error = errno;
        ::close(descriptor);
        return std::nullopt;
    }
    for (const unsigned group : groups) {
        if (::setsockopt(descriptor, SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group, sizeof group) !=
            0) {
            error = errno;
            ::close(descriptor);
            return std::nullopt;
        }
    }
    socklen_t length = sizeof local;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        error = errno;
        ::close(descriptor);
        return std::nullopt;
    }
    return NetlinkSocket(descriptor, local.nl_pid, protocol);
}

NetlinkSocket::NetlinkSocket(int descriptor, std::uint32_t portId, int protocol)
    : m_descriptor(descriptor), m_portId(portId), m_protocol(protocol),
      m_buffer(std::make_unique_for_overwrite<std::byte[]>(initialBufferSize)),
      m_bufferSize(initialBufferSize)
{}

NetlinkSocket::NetlinkSocket(NetlinkSocket&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_portId(other.m_portId),
      m_protocol(other.m_protocol), m_sequence(other.m_sequence),
      m_buffer(std::move(other.m_buffer)), m_bufferSize(std::exchange(other.m_bufferSize, 0))
{}

NetlinkSocket& NetlinkSocket::operator=(NetlinkSocket&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_portId = other.m_portId;
        m_protocol = other.m_protocol;
        m_sequence = other.m_sequence;
        m_buffer = std::move(other.m_buffer);
        m_bufferSize = std::exchange(other.m_bufferSize, 0);
    }
    return *this;
}

NetlinkSocket::~NetlinkSocket()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

namespace {

// One request appended to a datagram under construction, with our port and `sequence`.
void appendMessage(std::vector<std::byte>& datagram, std::uint16_t type, std::uint16_t flags,
                   Bytes request, std::uint32_t sequence, std::uint32_t port)
{
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(request.size()));
    header.nlmsg_type = type;
    header.nlmsg_flags = flags;
    header.nlmsg_seq = sequence;
    header.nlmsg_pid = port;
    const std::size_t at = datagram.size();
    datagram.resize(at + NLMSG_SPACE(request.size()));
    std::memcpy(datagram.data() + at, &header, sizeof header);
    if (!request.empty()) {
        std::memcpy(datagram.data() + at + NLMSG_HDRLEN, request.data(), request.size());
    }
}

} // namespace

int NetlinkSocket::send(std::uint16_t type, std::uint16_t flags, Bytes request,
                        std::uint32_t sequence)
{
    std::vector<std::byte> datagram;
    appendMessage(datagram, type, flags, request, sequence, m_portId);
    return sendDatagram(datagram);
}

int NetlinkSocket::sendBatch(std::uint16_t type, std::span<const std::vector<std::byte>> requests,
                             std::uint32_t firstSequence)
{
    std::vector<std::byte> datagram;
    std::uint32_t sequence = firstSequence;
    for (const auto& request : requests) {
        appendMessage(datagram, type, NLM_F_REQUEST, request, sequence++, m_portId);
    }
    return sendDatagram(datagram);
}

int NetlinkSocket::sendDatagram(const std::vector<std::byte>& datagram)
{
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    for (;;) {
        if (::sendto(m_descriptor, datagram.data(), datagram.size(), 0,
                     reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) >= 0) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int NetlinkSocket::askEach(std::uint16_t type, std::span<const std::vector<std::byte>> requests,
                           const std::function<void(std::size_t, const Message&)>& handler)
{
    for (std::size_t start = 0; start < requests.size(); start += batchSize) {
        const auto batch = requests.subspan(start, std::min(batchSize, requests.size() - start));
        const std::uint32_t first = m_sequence + 1;
        m_sequence += static_cast<std::uint32_t>(batch.size());
        if (const int error = sendBatch(type, batch, first)) {
            return error;
        }
        // The kernel answers each request while the datagram is sent, so every answer is
        // queued by now: a missing one was dropped, and waiting for it would wait for ever.
        // Each answer is a datagram of its own; they are read many to a call.
        const std::size_t slot = m_bufferSize / batchSize;
        std::size_t answered = 0;
        while (answered < batch.size()) {
            std::array<mmsghdr, batchSize> headers{};
            std::array<iovec, batchSize> vectors{};
            std::array<sockaddr_nl, batchSize> senders{};
            for (std::size_t each = 0; each < batchSize; ++each) {
                vectors[each] = {m_buffer.get() + each * slot, slot};
                headers[each].msg_hdr.msg_iov = &vectors[each];
                headers[each].msg_hdr.msg_iovlen = 1;
                headers[each].msg_hdr.msg_name = &senders[each];
                headers[each].msg_hdr.msg_namelen = sizeof senders[each];
            }
            int received;
            do {
                received = ::recvmmsg(m_descriptor, headers.data(),
                                      static_cast<unsigned>(batch.size() - answered), MSG_DONTWAIT,
                                      nullptr);
            } while (received < 0 && errno == EINTR);
            if (received < 0) {
                return errno == EAGAIN || errno == EWOULDBLOCK ? ENOBUFS : errno;
            }
            for (int each = 0; each < received; ++each) {
                if (headers[each].msg_hdr.msg_flags & MSG_TRUNC) {
                    return EMSGSIZE;
                }
                if (senders[each].nl_pid != 0) {
                    continue;
                }
                const Bytes datagram(m_buffer.get() + static_cast<std::size_t>(each) * slot,
                                     headers[each].msg_len);
                const bool wellFormed = forEachMessage(
                    datagram, [&](std::uint16_t messageType, std::uint16_t flags,
                                  std::uint32_t sequence, std::uint32_t port, Bytes payload) {
                        // Sequence numbers wrap; the distance from the first tells the index.
                        const std::uint32_t index = sequence - first;
                        if (port != m_portId || index >= batch.size()) {
                            return true;
                        }
                        ++answered;
                        if (messageType != NLMSG_ERROR && messageType != NLMSG_DONE) {
                            handler(start + index, Message{messageType, flags, payload});
                        }
                        return true;
                    });
                if (!wellFormed) {
                    return EBADMSG;
                }
            }
        }
    }
    return 0;
}

int NetlinkSocket::receiveDatagram(int flags, Datagram& datagram)
{
    sockaddr_nl sender{};
    iovec vector{m_buffer.get(), m_bufferSize};
    msghdr header{};
    header.msg_name = &sender;
    header.msg_namelen = sizeof sender;
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    ssize_t received;
    do {
        received = ::recvmsg(m_descriptor, &header, flags);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        return errno;
    }
    datagram.size = received;
    datagram.truncated = (header.msg_flags & MSG_TRUNC) != 0;
    datagram.fromKernel = sender.nl_pid == 0;
    return 0;
}

// Reads one datagram of the answer. Sets `truncated` when the datagram did not fit in the buffer.
int NetlinkSocket::receive(ReplyReader& reply, const MessageHandler& handler, bool& truncated)
{
    Datagram incoming;
    if (const int error = receiveDatagram(0, incoming)) {
        return error;
    }
    if (incoming.size == 0) {
        return ENODATA;
    }
    if (incoming.truncated) {
        // The rest of the datagram is lost, possibly with the end of the answer in it: the caller
        // starts over on a fresh socket with a larger buffer.
        truncated = true;
        return 0;
    }
    // Only the kernel may answer; anything else on the socket is ignored.
    if (!incoming.fromKernel) {
        return 0;
    }
    return reply.read(Bytes(m_buffer.get(), std::min<std::size_t>(incoming.size, m_bufferSize)),
                      handler);
}

int NetlinkSocket::dump(std::uint16_t type, Bytes request, const MessageHandler& handler,
                        const std::function<void()>& restart)
{
    return transact(type, true, request, handler, restart);
}

int NetlinkSocket::ask(std::uint16_t type, Bytes request, const MessageHandler& handler)
{
    return transact(type, false, request, handler, {});
}

int NetlinkSocket::transact(std::uint16_t type, bool isDump, Bytes request,
                            const MessageHandler& handler, const std::function<void()>& restart)
{
    for (int attempt = 0; attempt < maximumAttempts; ++attempt) {
        if (attempt > 0 && restart) {
            restart();
        }
        const std::uint32_t sequence = ++m_sequence;
        const std::uint16_t flags = NLM_F_REQUEST | (isDump ? NLM_F_DUMP : 0);
        if (const int error = send(type, flags, request, sequence)) {
            return error;
        }
        ReplyReader reply(sequence, m_portId, isDump);
        bool truncated = false;
        while (!reply.finished() && !truncated) {
            if (const int error = receive(reply, handler, truncated)) {
                return error;
            }
        }
        if (truncated) {
            if (const int error = startOverWithLargerBuffer()) {
                return error;
            }
            continue;
        }
        if (!reply.interrupted()) {
            return 0;
        }
    }
    return EAGAIN;
}

int NetlinkSocket::startOverWithLargerBuffer()
{
    if (m_bufferSize >= maximumBufferSize) {
        return EMSGSIZE;
    }
    int error = 0;
    auto fresh = open(error, {}, false, m_protocol);
    if (!fresh) {
        return error;
    }
    std::swap(m_descriptor, fresh->m_descriptor);
    m_portId = fresh->m_portId;
    growBuffer(m_bufferSize * 4);
    return 0;
}

void NetlinkSocket::growBuffer(std::size_t size)
{
    // What the old buffer held is not needed: the answer that did not fit is read again.
    m_buffer = std::make_unique_for_overwrite<std::byte[]>(size);
    m_bufferSize = size;
}

int NetlinkSocket::drainNotifications(const MessageHandler& handler)
{
    for (;;) {
        Datagram incoming;
        if (const int error = receiveDatagram(MSG_DONTWAIT, incoming)) {
            return error == EAGAIN || error == EWOULDBLOCK ? 0 : error;
        }
        const ssize_t received = incoming.size;
        if (incoming.truncated) {
            // A notification we could not read whole is one we missed.
            growBuffer(std::min(m_bufferSize * 4, maximumBufferSize));
            return ENOBUFS;
        }
        if (!incoming.fromKernel) {
            continue;
        }
        const Bytes datagram(m_buffer.get(), static_cast<std::size_t>(received));
        if (!forEachMessage(datagram, [&](std::uint16_t type, std::uint16_t flags, std::uint32_t,
                                          std::uint32_t, Bytes payload) {
                if (type != NLMSG_DONE && type != NLMSG_ERROR && type != NLMSG_NOOP) {
                    handler(Message{type, flags, payload});
                }
                return true;
            })) {
            return EBADMSG;
        }
    }
}

} // namespace nimbrel::netlink
