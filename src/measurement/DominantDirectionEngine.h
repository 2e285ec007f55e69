// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DirectionSwitchingConfiguration.h"
#include "SpeedMeasurement.h"

#include <mutex>
#include <optional>

namespace nimbrel {

// Decides which direction currently dominates, switching only with hysteresis: the other direction
// must lead by a relative margin and an absolute amount on several measurements in a row.
// Calls from several threads run one at a time.
class DominantDirectionEngine {
public:
    explicit DominantDirectionEngine(DirectionSwitchingConfiguration configuration =
                                         DirectionSwitchingConfiguration::defaults());

    DirectionDecision evaluate(const SpeedMeasurement& measurement);
    // Back to the default direction with no candidate.
    void reset();
    // Takes the new configuration and resets onto its default direction.
    void updateConfiguration(const DirectionSwitchingConfiguration& configuration);

    DirectionSwitchingConfiguration configuration() const;
    NetworkDirection currentDirection() const;
    std::optional<NetworkDirection> pendingCandidate() const;
    std::int64_t consecutiveCandidateCount() const;

private:
    void resetLocked();

    mutable std::mutex m_mutex;
    DirectionSwitchingConfiguration m_configuration;
    NetworkDirection m_currentDirection;
    // Absent exactly when the count is 0; otherwise the opposite of the current direction.
    std::optional<NetworkDirection> m_pendingCandidate;
    std::int64_t m_consecutiveCandidateCount = 0;
};

} // namespace nimbrel
