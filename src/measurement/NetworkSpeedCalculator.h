// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkSnapshot.h"
#include "SpeedCalculationResult.h"

#include <mutex>
#include <optional>

namespace nimbrel {

// Turns successive counter snapshots of one interface into speeds, keeping one earlier snapshot
// (the baseline) to measure against. Calls from several threads run one at a time.
class NetworkSpeedCalculator {
public:
    static constexpr double defaultMaximumIntervalSeconds = 10.0;

    // An absent maximum means intervals of any length are measured.
    NetworkSpeedCalculator(std::optional<NetworkSnapshot> initialBaseline,
                           std::optional<double> maximumMeasurementIntervalSeconds);

    SpeedCalculationResult calculateSpeed(const NetworkSnapshot& current);
    // Forgets the baseline; the next snapshot establishes a new one.
    void reset();

    std::optional<NetworkSnapshot> baselineSnapshot() const;
    std::optional<double> maximumMeasurementIntervalSeconds() const
    {
        return m_maximumMeasurementIntervalSeconds;
    }

private:
    SpeedCalculationResult calculateLocked(const NetworkSnapshot& current);

    const std::optional<double> m_maximumMeasurementIntervalSeconds;
    mutable std::mutex m_mutex;
    std::optional<NetworkSnapshot> m_baseline;
};

} // namespace nimbrel
