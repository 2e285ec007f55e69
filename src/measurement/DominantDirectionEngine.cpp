// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DominantDirectionEngine.h"

#include <cmath>

namespace nimbrel {

namespace {
// Makes both thresholds inclusive against rounding.
constexpr double tolerance = 0.0000001;
} // namespace

// Starts in the same state that a reset produces: default direction, no candidate, count 0.
DominantDirectionEngine::DominantDirectionEngine(DirectionSwitchingConfiguration configuration)
    : m_configuration(configuration), m_currentDirection(configuration.defaultDirection)
{}

DirectionDecision DominantDirectionEngine::evaluate(const SpeedMeasurement& measurement)
{
    std::lock_guard lock(m_mutex);
    const double download = measurement.downloadBytesPerSecond();
    const double upload = measurement.uploadBytesPerSecond();
    const NetworkDirection previous = m_currentDirection;

    // No traffic or an unusable number returns to the default direction at once, without
    // confirmations. It also discards a candidate's progress, and didSwitch reports whether the
    // direction moved.
    if (!std::isfinite(download) || !std::isfinite(upload) || (download <= 0 && upload <= 0)) {
        resetLocked();
        return {m_currentDirection, m_currentDirection != previous, std::nullopt, 0};
    }

    const bool onDownload = m_currentDirection == NetworkDirection::download;
    const double currentSpeed = onDownload ? download : upload;
    const double challengerSpeed = onDownload ? upload : download;
    const NetworkDirection candidate = opposite(m_currentDirection);

    // With the defaults and a current speed of 50000, the margin asks for 55000 but the absolute
    // lead for 60000, so 60000 is needed. At 200000 the margin decides, with 220000. The strict
    // comparison keeps equal speeds from winning even when both thresholds are zero.
    const bool wins =
        challengerSpeed > currentSpeed &&
        challengerSpeed >= (m_configuration.relativeMargin + 1.0) * currentSpeed - tolerance &&
        challengerSpeed - currentSpeed >=
            m_configuration.absoluteThresholdBytesPerSecond - tolerance;

    // One measurement that does not win discards the progress, which is what makes the wins
    // consecutive.
    if (!wins) {
        m_pendingCandidate.reset();
        m_consecutiveCandidateCount = 0;
        return {m_currentDirection, false, std::nullopt, 0};
    }

    // An empty optional equals no direction, so the first win takes the other branch and counts as
    // 1.
    if (m_pendingCandidate == candidate) {
        ++m_consecutiveCandidateCount;
    } else {
        m_pendingCandidate = candidate;
        m_consecutiveCandidateCount = 1;
    }

    // With 2 required, the first win returns the candidate with count 1 and the second switches. A
    // requirement of 1 or less switches on the first win.
    if (m_consecutiveCandidateCount < m_configuration.requiredConsecutiveSamples) {
        return {m_currentDirection, false, m_pendingCandidate, m_consecutiveCandidateCount};
    }

    m_currentDirection = candidate;
    m_pendingCandidate.reset();
    m_consecutiveCandidateCount = 0;
    return {m_currentDirection, true, std::nullopt, 0};
}

void DominantDirectionEngine::reset()
{
    std::lock_guard lock(m_mutex);
    resetLocked();
}

void DominantDirectionEngine::updateConfiguration(
    const DirectionSwitchingConfiguration& configuration)
{
    std::lock_guard lock(m_mutex);
    // Must precede the reset, which reads the default direction from m_configuration.
    m_configuration = configuration;
    resetLocked();
}

// The caller must hold m_mutex. It is not recursive, so evaluate() calls this instead of reset(),
// which would lock again.
void DominantDirectionEngine::resetLocked()
{
    m_currentDirection = m_configuration.defaultDirection;
    m_pendingCandidate.reset();
    m_consecutiveCandidateCount = 0;
}

// Each getter locks separately, so two calls may straddle an evaluation; the decision from
// evaluate() is consistent in itself.
DirectionSwitchingConfiguration DominantDirectionEngine::configuration() const
{
    std::lock_guard lock(m_mutex);
    return m_configuration;
}

NetworkDirection DominantDirectionEngine::currentDirection() const
{
    std::lock_guard lock(m_mutex);
    return m_currentDirection;
}

std::optional<NetworkDirection> DominantDirectionEngine::pendingCandidate() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingCandidate;
}

std::int64_t DominantDirectionEngine::consecutiveCandidateCount() const
{
    std::lock_guard lock(m_mutex);
    return m_consecutiveCandidateCount;
}

} // namespace nimbrel
