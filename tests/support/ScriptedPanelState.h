// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panelstate/PanelStatePublishing.h"

#include <cstdint>

namespace nimbrel::testing {

// A publisher whose state the test sets, for the readers of the panel's state.
class ScriptedPanelState : public PanelStatePublishing {
public:
    const PanelState& panelState() const override { return m_state; }
    const SpeedHistory& speedHistory() const override { return m_history; }

    // Its measurement joins the history, as the coordinator's do, at the measurement's own
    // instant.
    void publish(PanelState state)
    {
        const bool preferencesChange = state.preferences != m_state.preferences;
        if (state.latestMeasurement && state.latestMeasurement != m_state.latestMeasurement) {
            m_history.append(*state.latestMeasurement,
                             state.latestMeasurement->monotonicTimeNanoseconds());
        }
        m_state = std::move(state);
        Q_EMIT panelStateChanged(m_state);
        if (preferencesChange) {
            Q_EMIT preferencesChanged(m_state.preferences);
        }
    }

    // Connected over Wi-Fi, measuring en0 at these speeds; `seconds` tells measurements apart.
    static PanelState measuring(double download, double upload, std::uint64_t seconds = 1,
                                AppPreferences preferences = AppPreferences::defaults())
    {
        const NetworkInterface wifi("en0", 1, NetworkInterface::InterfaceType::wifi);
        return PanelState{
            .preferences = preferences,
            .pathState = NetworkPathState::satisfiedWiFi(),
            .latestMeasurement = SpeedMeasurement(NetworkSpeed(download), NetworkSpeed(upload), 1.0,
                                                  seconds * 1'000'000'000ULL, wifi),
            .dominantDirection =
                download >= upload ? NetworkDirection::download : NetworkDirection::upload,
            .measuredInterface = "en0",
            .requestedInterface = std::nullopt,
            .preferencesSaveError = std::nullopt,
            .usage = std::nullopt,
        };
    }

private:
    PanelState m_state;
    SpeedHistory m_history;
};

} // namespace nimbrel::testing
