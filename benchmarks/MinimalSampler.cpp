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
    minimal::Counters counters;
    minimal::Totals previous;
    if (!counters.open(previous)) {
        return 1;
    }
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        ++next.tv_sec;
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        minimal::Totals now;
        if (!counters.read(now)) {
            continue;
        }
        if (!minimal::printLine(previous, now)) {
            return 0;
        }
        previous = now;
    }
}
