// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkSpeedCalculator.h"

#include <cmath>

namespace nimbrel {

namespace {

// An index is compared only when both sides know it; otherwise the name decides.
bool haveSameInterfaceIdentity(const std::optional<NetworkInterface>& previous,
                               const std::optional<NetworkInterface>& current)
{
    // Two snapshots without an interface count as the same; one with and one without do not.
    if (!previous || !current) {
        return !previous && !current;
    }
    // Equal indexes are not enough, because the name below must match too: index 3 "eth0" against
    // index 3 "eth1" is a change, while "eth0" without an index still matches "eth0" with one.
    if (previous->index() && current->index() && *previous->index() != *current->index()) {
        return false;
    }
    return previous->name() == current->name();
}

} // namespace

// With an initial baseline the first snapshot can already yield speeds; without one it only
// becomes the baseline.
NetworkSpeedCalculator::NetworkSpeedCalculator(
    std::optional<NetworkSnapshot> initialBaseline,
    std::optional<double> maximumMeasurementIntervalSeconds)
    : m_maximumMeasurementIntervalSeconds(maximumMeasurementIntervalSeconds),
      m_baseline(std::move(initialBaseline))
{}

SpeedCalculationResult NetworkSpeedCalculator::calculateSpeed(const NetworkSnapshot& current)
{
    std::lock_guard lock(m_mutex);
    return calculateLocked(current);
}

// Must be called with m_mutex held. The mutex is not recursive, so locking again in here would be
// an error. The checks run in a fixed order, and each outcome decides whether the baseline moves
// to the current snapshot or stays.
SpeedCalculationResult NetworkSpeedCalculator::calculateLocked(const NetworkSnapshot& current)
{
    using Reset = BaselineResetReason;
    using Rejection = SampleRejectionReason;

    if (!m_baseline) {
        m_baseline = current;
        return SpeedCalculationResult::baselineEstablished();
    }
    // A reference into m_baseline, so everything needed from the old snapshot has to be read
    // before m_baseline is assigned.
    const NetworkSnapshot& baseline = *m_baseline;

    // Comes before the time and counter checks because byte counters of different interfaces
    // cannot be subtracted from each other.
    if (!haveSameInterfaceIdentity(baseline.interface(), current.interface())) {
        m_baseline = current;
        return SpeedCalculationResult::baselineReset(Reset::interfaceChanged);
    }

    const std::uint64_t then = baseline.monotonicTimeNanoseconds();
    const std::uint64_t now = current.monotonicTimeNanoseconds();
    // The two time rejections keep the old baseline, so the next good snapshot is measured across
    // the whole gap since then.
    if (now == then) {
        return SpeedCalculationResult::sampleRejected(Rejection::zeroElapsedNanoseconds);
    }
    if (now < then) {
        return SpeedCalculationResult::sampleRejected(Rejection::reversedTimestamp);
    }

    // The checks above guarantee now > then, so the unsigned subtraction cannot wrap.
    // 2,500,000,000 ns becomes 2.5 s.
    const double elapsedSeconds = static_cast<double>(now - then) / 1'000'000'000.0;
    if (!std::isfinite(elapsedSeconds) || !(elapsedSeconds > 0.0)) {
        return SpeedCalculationResult::sampleRejected(Rejection::nonFiniteElapsedSeconds);
    }

    // An interval equal to the maximum is still measured: with a maximum of 10.0, 10.0 s passes
    // and 10.5 s resets.
    if (m_maximumMeasurementIntervalSeconds &&
        elapsedSeconds > *m_maximumMeasurementIntervalSeconds) {
        m_baseline = current;
        return SpeedCalculationResult::baselineReset(Reset::intervalTooLong);
    }

    // One falling counter is enough to reset both directions. This also keeps the unsigned
    // subtractions below from wrapping to huge values.
    if (current.receivedBytes() < baseline.receivedBytes() ||
        current.transmittedBytes() < baseline.transmittedBytes()) {
        m_baseline = current;
        return SpeedCalculationResult::baselineReset(Reset::counterDecreased);
    }

    // For example, counters of 1,000,000 and then 3,000,000 bytes over 2 s give 1,000,000 bytes
    // per second.
    const double receivedRate =
        static_cast<double>(current.receivedBytes() - baseline.receivedBytes()) / elapsedSeconds;
    const double transmittedRate =
        static_cast<double>(current.transmittedBytes() - baseline.transmittedBytes()) /
        elapsedSeconds;
    // Tested here because NetworkSpeed would quietly turn a non-finite rate into 0. Unlike the
    // time rejections, this one moves the baseline.
    if (!std::isfinite(receivedRate) || !std::isfinite(transmittedRate)) {
        m_baseline = current;
        return SpeedCalculationResult::sampleRejected(Rejection::nonFiniteCalculatedSpeed);
    }

    SpeedMeasurement measurement(NetworkSpeed(receivedRate), NetworkSpeed(transmittedRate),
                                 elapsedSeconds, now, current.interface());
    m_baseline = current;
    return SpeedCalculationResult::calculated(std::move(measurement));
}

void NetworkSpeedCalculator::reset()
{
    std::lock_guard lock(m_mutex);
    m_baseline.reset();
}

std::optional<NetworkSnapshot> NetworkSpeedCalculator::baselineSnapshot() const
{
    // The copy is made under the lock, so the caller gets a whole snapshot that later calculations
    // do not change.
    std::lock_guard lock(m_mutex);
    return m_baseline;
}

} // namespace nimbrel
