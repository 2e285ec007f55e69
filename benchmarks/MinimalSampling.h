// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// What the two minimal samplers share: one RTM_GETSTATS dump of every link's 64-bit counters, and
// the line for a second's difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace minimal {

struct Totals {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// Sends one dump request and sums the replies into `totals`. Use `totals` only after a true
// return: a failed receive or an error message can leave it partly summed.
inline bool dump(int descriptor, unsigned sequence, Totals& totals)
{
    struct {
        nlmsghdr header;
        if_stats_msg body;
    } request{};
    // The length covers header and body together, 16 + 12 = 28 bytes. The zeroed rest of the
    // request leaves `ifindex` at 0, so no single link is singled out.
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = RTM_GETSTATS;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.body.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    if (::send(descriptor, &request, sizeof(request), 0) < 0) {
        return false;
    }
    totals = {};
    // Static and therefore shared by every call, so only one dump may run at a time. The alignment
    // lets the buffer be read through an `nlmsghdr` pointer.
    alignas(nlmsghdr) static char buffer[32768];
    // A dump's answer can span several datagrams, so an emptied buffer only means another receive;
    // the NLMSG_DONE message ends it.
    for (;;) {
        const ssize_t length = ::recv(descriptor, buffer, sizeof(buffer), 0);
        if (length < 0) {
            return false;
        }
        // Signed, because NLMSG_NEXT subtracts the aligned message length, which may take the
        // remainder below zero at the last message.
        auto remaining = static_cast<int>(length);
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, remaining);
             message = NLMSG_NEXT(message, remaining)) {
            if (message->nlmsg_type == NLMSG_DONE) {
                return true;
            }
            if (message->nlmsg_type == NLMSG_ERROR) {
                return false;
            }
            if (message->nlmsg_type != RTM_NEWSTATS) {
                continue;
            }
            const auto* stats = static_cast<const if_stats_msg*>(NLMSG_DATA(message));
            // What is left after the netlink header and the fixed body: a message of 232 bytes has
            // 232 - 28 = 204 bytes of attributes.
            int attributesLength = static_cast<int>(message->nlmsg_len) -
                                   static_cast<int>(NLMSG_LENGTH(sizeof(if_stats_msg)));
            for (auto* attribute =
                     reinterpret_cast<rtattr*>(reinterpret_cast<char*>(NLMSG_DATA(message)) +
                                               NLMSG_ALIGN(sizeof(if_stats_msg)));
                 RTA_OK(attribute, attributesLength);
                 attribute = RTA_NEXT(attribute, attributesLength)) {
                // The payload must hold the whole structure before it is read through a pointer to
                // it.
                if (attribute->rta_type == IFLA_STATS_LINK_64 &&
                    RTA_PAYLOAD(attribute) >= sizeof(rtnl_link_stats64)) {
                    const auto* link = static_cast<const rtnl_link_stats64*>(RTA_DATA(attribute));
                    // Loopback (always index 1) is not a network connection.
                    if (stats->ifindex != 1) {
                        totals.received += link->rx_bytes;
                        totals.sent += link->tx_bytes;
                    }
                }
            }
        }
    }
}

// Divides by 1000 until the value is below 1000 or the unit is GB/s, then prints three significant
// digits: 2450000 becomes 2450, then 2.45, giving "2.45 MB/s".
inline void format(double bytesPerSecond, char* text, std::size_t size)
{
    static const char* const units[] = {"B/s", "KB/s", "MB/s", "GB/s"};
    int unit = 0;
    while (bytesPerSecond >= 1000 && unit < 3) {
        bytesPerSecond /= 1000;
        ++unit;
    }
    std::snprintf(text, size, "%.3g %s", bytesPerSecond, units[unit]);
}

// The netlink socket that the counters are asked on, and the sequence of its requests.
class Counters {
public:
    // Opens the socket and reads the first totals; false after saying why not.
    bool open(Totals& first)
    {
        m_descriptor = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (m_descriptor < 0) {
            std::perror("netlink");
            return false;
        }
        // This first reading is the baseline that the caller's first line is subtracted from.
        if (!read(first)) {
            std::perror("RTM_GETSTATS");
            return false;
        }
        return true;
    }

    // Each request takes the next sequence number, starting at 1. Call it only after `open` has
    // made the socket.
    bool read(Totals& totals) { return dump(m_descriptor, m_sequence++, totals); }

private:
    int m_descriptor = -1;
    unsigned m_sequence = 1;
};

// Prints the line for `now` after `previous`; false when it cannot be written.
inline bool printLine(const Totals& previous, const Totals& now)
{
    char down[32];
    char up[32];
    // The difference is used as a rate with no division by elapsed time, so the two totals must be
    // one second apart.
    format(static_cast<double>(now.received - previous.received), down, sizeof(down));
    format(static_cast<double>(now.sent - previous.sent), up, sizeof(up));
    // Flushing brings each line out at once even into a pipe, and lets a closed reader show up as
    // a failed write.
    return std::printf("\u2193 %s    \u2191 %s\n", down, up) >= 0 && std::fflush(stdout) == 0;
}

} // namespace minimal
