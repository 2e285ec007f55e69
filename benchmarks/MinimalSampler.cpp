// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The least a speed line can cost, as a yardstick: once a second, one RTM_GETSTATS dump of every
// link's 64-bit counters and one printed line with the download and upload rates summed over the
// links that are not loopback. The first line comes after the first second, when there is a rate.
#include "MinimalSampling.h"

#include <cerrno>
#include <ctime>

int main()
{
    const int descriptor = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (descriptor < 0) {
        std::perror("netlink");
        return 1;
    }
    minimal::Totals previous;
    unsigned sequence = 1;
    if (!minimal::dump(descriptor, sequence++, previous)) {
        std::perror("RTM_GETSTATS");
        return 1;
    }
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        ++next.tv_sec;
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        minimal::Totals now;
        if (!minimal::dump(descriptor, sequence++, now)) {
            continue;
        }
        if (!minimal::printLine(previous, now)) {
            return 0;
        }
        previous = now;
    }
}
