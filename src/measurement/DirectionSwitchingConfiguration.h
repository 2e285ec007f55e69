// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkDirection.h"
#include "base/Hashing.h"

#include <cstdint>
#include <optional>

namespace nimbrel {

// How much and for how long the other direction must lead before the dominant direction changes.
// Values are used as given, without validation.
struct DirectionSwitchingConfiguration {
    // The challenger must reach (1 + margin) times the current direction's speed.
    double relativeMargin = 0.1;
    // ...and exceed it by at least this many bytes per second.
    double absoluteThresholdBytesPerSecond = 10000.0;
    // Winning measurements in a row needed to switch.
    std::int64_t requiredConsecutiveSamples = 2;
    // The direction at start, after a reset and whenever there is no traffic.
    NetworkDirection defaultDirection = NetworkDirection::download;

    static DirectionSwitchingConfiguration defaults() { return {}; }

    friend bool operator==(const DirectionSwitchingConfiguration&,
                           const DirectionSwitchingConfiguration&) = default;
};

// The dominant direction after one evaluation.
struct DirectionDecision {
    NetworkDirection direction;
    // True when `direction` differs from the direction before the evaluation.
    bool didSwitch;
    // The direction gathering confirmations, when one is.
    std::optional<NetworkDirection> candidateDirection;
    std::int64_t confirmationCount = 0;

    friend bool operator==(const DirectionDecision&, const DirectionDecision&) = default;
};

} // namespace nimbrel

template <>
struct std::hash<nimbrel::DirectionSwitchingConfiguration> {
    std::size_t operator()(const nimbrel::DirectionSwitchingConfiguration& c) const noexcept
    {
        return nimbrel::hashFields(c.relativeMargin, c.absoluteThresholdBytesPerSecond,
                                   c.requiredConsecutiveSamples, c.defaultDirection);
    }
};

template <>
struct std::hash<nimbrel::DirectionDecision> {
    std::size_t operator()(const nimbrel::DirectionDecision& d) const noexcept
    {
        return nimbrel::hashFields(d.direction, d.didSwitch, d.candidateDirection,
                                   d.confirmationCount);
    }
};
