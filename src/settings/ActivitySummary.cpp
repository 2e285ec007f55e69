// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivitySummary.h"

#include "formatting/ByteFormatter.h"

#include <algorithm>

namespace nimbrel {

// Folds a span's slots into a peak and an average for each direction, and then words them for a
// screen reader. A slot without a sample adds to neither the sums nor the count, so a gap does not
// pull an average down: download slots of 100, nothing and 300 give a peak of 300 and an average
// of 400 / 2 = 200, over two measured seconds.
ActivitySummary ActivitySummary::of(const std::vector<std::optional<SpeedSample>>& slots)
{
    ActivitySummary summary;
    double downloadSum = 0;
    double uploadSum = 0;
    for (const auto& slot : slots) {
        if (!slot) {
            continue;
        }
        ++summary.measuredSeconds;
        summary.download.peak = std::max(summary.download.peak, slot->downloadBytesPerSecond);
        summary.upload.peak = std::max(summary.upload.peak, slot->uploadBytesPerSecond);
        downloadSum += slot->downloadBytesPerSecond;
        uploadSum += slot->uploadBytesPerSecond;
    }
    // With no measured second the averages keep their default of 0, where the division would be
    // zero by zero.
    if (summary.measuredSeconds > 0) {
        const auto count = static_cast<double>(summary.measuredSeconds);
        summary.download.average = downloadSum / count;
        summary.upload.average = uploadSum / count;
    }
    return summary;
}

std::string ActivitySummary::description(ActivitySpan span, DataUnit unit) const
{
    std::string text(ActivitySpans::name(span));
    // Zero peaks would sound like an idle connection, so an unmeasured span says so instead.
    if (measuredSeconds == 0) {
        return text + ": nothing measured";
    }
    const ByteFormatter formatter(unit);
    const auto direction = [&formatter](const char* name, const Direction& figures) {
        return std::string(name) + " peak " + formatter.formatString(figures.peak) + ", average " +
               formatter.formatString(figures.average);
    };
    return text + ": " + direction("download", download) + "; " + direction("upload", upload);
}

} // namespace nimbrel
