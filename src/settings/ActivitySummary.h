// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ActivitySpan.h"
#include "measurement/DataUnit.h"
#include "measurement/SpeedHistory.h"

#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

// The figures of a span of the history, each way: the peak and the average of the seconds that
// were measured (gaps count for nothing either way), and how many were.
struct ActivitySummary {
    struct Direction {
        double peak = 0;
        double average = 0;
    };

    Direction download;
    Direction upload;
    std::size_t measuredSeconds = 0;

    static ActivitySummary of(const std::vector<std::optional<SpeedSample>>& slots);

    // What a screen reader reads for the graph: "Last 10 minutes: download peak 12.3 MB/s,
    // average 1.2 MB/s; upload peak 456 KB/s, average 80 KB/s", or that nothing was measured.
    std::string description(ActivitySpan span, DataUnit unit) const;
};

} // namespace nimbrel
