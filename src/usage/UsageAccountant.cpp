// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsageAccountant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nimbrel {

namespace {

// The counters and the clock are read a moment apart, and a link may burst above its nominal
// rate for an instant: allow a second's worth, and a tenth more, before calling a step absurd.
constexpr double slackSeconds = 1.0;
constexpr double slackFactor = 1.1;

std::string describe(const ByteCounts& bytes, double seconds, double capacity)
{
    char text[160];
    std::snprintf(
        text, sizeof text,
        "%llu bytes down and %llu up in %.1f s, more than %.0f bytes a second could carry",
        static_cast<unsigned long long>(bytes.downloadBytes),
        static_cast<unsigned long long>(bytes.uploadBytes), seconds, capacity);
    return text;
}

} // namespace

UsageStep UsageAccountant::step(const std::optional<CounterMark>& last, const CounterMark& now,
                                double capacityBytesPerSecond)
{
    if (!last) {
        return {UsageStep::Kind::firstSighting, {}, {}};
    }
    const bool sameBoot = last->bootIdentity == now.bootIdentity;
    const bool sameCounters = sameBoot && last->interfaceIndex == now.interfaceIndex &&
                              now.counters.downloadBytes >= last->counters.downloadBytes &&
                              now.counters.uploadBytes >= last->counters.uploadBytes;
    UsageStep step;
    std::uint64_t elapsedNanoseconds = 0;
    if (sameCounters) {
        step.kind = UsageStep::Kind::continued;
        step.credited = {now.counters.downloadBytes - last->counters.downloadBytes,
                         now.counters.uploadBytes - last->counters.uploadBytes};
        elapsedNanoseconds = now.monotonicNanoseconds -
                             std::min(now.monotonicNanoseconds, last->monotonicNanoseconds);
    } else {
        step.kind = UsageStep::Kind::countersRestarted;
        step.credited = now.counters;
        // In a new boot the counters can only have grown since it began; in the same boot, only
        // since the mark (the interface was created, or its counters cleared, after it).
        elapsedNanoseconds = sameBoot
                                 ? now.monotonicNanoseconds - std::min(now.monotonicNanoseconds,
                                                                       last->monotonicNanoseconds)
                                 : now.monotonicNanoseconds;
    }
    const double seconds = static_cast<double>(elapsedNanoseconds) / 1e9;
    const double most = (seconds + slackSeconds) * capacityBytesPerSecond * slackFactor;
    if (static_cast<double>(step.credited.downloadBytes) > most ||
        static_cast<double>(step.credited.uploadBytes) > most) {
        return {
            UsageStep::Kind::refused, {}, describe(step.credited, seconds, capacityBytesPerSecond)};
    }
    return step;
}

} // namespace nimbrel
