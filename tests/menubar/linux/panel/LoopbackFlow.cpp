// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackFlow.h"

#include "support/AsyncTesting.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace nimbrel::testing {

namespace {

using namespace std::chrono_literals;

// Moves bytes between two connected sockets of this process at a chosen rate, and takes a picture
// of the screen meanwhile. The constructor connects the pair and starts one thread that writes a
// chunk per step and one that drains the other end. Both watch a stop flag, which the destructor
// raises before it joins them and closes the sockets. When the setup fails, no thread starts and
// isFlowing() stays false.
constexpr auto longest = 120s;
constexpr int stepsPerSecond = 20;
constexpr auto step = std::chrono::milliseconds(1000 / stepsPerSecond);

} // namespace

LoopbackFlow::LoopbackFlow(std::size_t bytesPerSecond)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int sending = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free one, and getsockname() writes it back into the address
    // that connect() needs. The backlog completes the connection, so this one thread can connect
    // first and accept afterwards.
    if (listening < 0 || sending < 0 ||
        ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening, 1) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(sending, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (sending >= 0) {
            ::close(sending);
        }
        if (listening >= 0) {
            ::close(listening);
        }
        return;
    }
    m_receiving = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listening);
    if (m_receiving < 0) {
        ::close(sending);
        return;
    }
    // Set only once both ends exist, as isFlowing() looks at this descriptor alone.
    m_sending = sending;

    m_sender = std::thread([this, bytesPerSecond] {
        // 1,500,000 bytes a second make chunks of 75,000, one every 50 ms; a rate under 20 gives
        // an empty chunk.
        const std::vector<char> chunk(bytesPerSecond / stepsPerSecond, 'x');
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (!m_stop && std::chrono::steady_clock::now() - start < longest) {
            std::size_t sent = 0;
            while (sent < chunk.size()) {
                // send() may take only part of the chunk, hence the loop. MSG_NOSIGNAL turns a
                // closed peer into an error instead of a SIGPIPE that would end the process.
                const ssize_t written =
                    ::send(m_sending, chunk.data() + sent, chunk.size() - sent, MSG_NOSIGNAL);
                if (written <= 0) {
                    return;
                }
                sent += static_cast<std::size_t>(written);
            }
            // Counted from the schedule, not from the present time, so late wake-ups do not add up
            // and lower the rate.
            next += step;
            std::this_thread::sleep_until(next);
        }
    });
    m_receiver = std::thread([this] {
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            pollfd readable{m_receiving, POLLIN, 0};
            // The 100 ms limit lets the thread see the stop flag even when no data comes.
            if (::poll(&readable, 1, 100) > 0 &&
                ::recv(m_receiving, buffer.data(), buffer.size(), 0) <= 0) {
                return;
            }
        }
    });
}

LoopbackFlow::~LoopbackFlow()
{
    m_stop = true;
    if (m_sender.joinable()) {
        m_sender.join();
    }
    if (m_receiver.joinable()) {
        m_receiver.join();
    }
    if (m_sending >= 0) {
        ::close(m_sending);
    }
    if (m_receiving >= 0) {
        ::close(m_receiving);
    }
}

QImage stillPictureAtRate(std::size_t bytesPerSecond, const std::function<QImage()>& grab,
                          const std::function<void()>& whileFlowing)
{
    const LoopbackFlow flow(bytesPerSecond);
    if (!flow.isFlowing()) {
        return {};
    }
    runEventLoopFor(3s);
    // Between two of Nimbrel's once-a-second updates, not in the middle of one: three grabs
    // alike, half a second apart at most. Plasma 5's tray on Wayland passes through a frame of
    // its own once a second while the speed holds, so four in a row never come there.
    QImage picture;
    int same = 0;
    const bool still = runEventLoopUntil(
        [&] {
            const QImage before = std::exchange(picture, grab());
            // Pictures A, B, B, B count 0, 0, 1, 2 and end the wait. Failed grabs reset the count,
            // since two null images compare equal.
            same = !picture.isNull() && picture == before ? same + 1 : 0;
            if (same >= 2) {
                return true;
            }
            runEventLoopFor(250ms);
            return false;
        },
        15s);
    if (!still) {
        return {};
    }
    if (whileFlowing) {
        whileFlowing();
    }
    return picture;
}

} // namespace nimbrel::testing
