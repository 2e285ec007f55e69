// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AsyncStream.h"
#include "NetworkPathState.h"
#include "measurement/NetworkSnapshot.h"

#include <optional>
#include <string>

#include <QCoroTask>

namespace nimbrel {

// What the application sees of the network: the current path, and the chosen interface's
// counters sampled while monitoring. Call it from the thread it lives on.
class NetworkMonitoring {
public:
    virtual ~NetworkMonitoring() = default;

    virtual bool isMonitoring() const = 0;
    // The last successful sample of the current run, if any.
    virtual std::optional<NetworkSnapshot> currentSnapshot() const = 0;
    // A new stream for one reader: the current snapshot first, if one is held, then every
    // sample; it ends when monitoring stops.
    virtual AsyncStream<NetworkSnapshot> snapshotStream() = 0;
    virtual NetworkPathState currentPathState() const = 0;
    // A new stream for one reader: the current path state first, then every accepted change; it
    // ends when monitoring stops.
    virtual AsyncStream<NetworkPathState> pathStateStream() = 0;
    // Starts following the path and sampling, and returns after the first sample. May throw.
    virtual QCoro::Task<> startMonitoring() = 0;
    virtual QCoro::Task<> stopMonitoring() = 0;
    // Reads the counters now, outside the once-a-second rhythm (before monitoring stops, so
    // that what came since the last sample is not lost), and hands the snapshot out like any
    // sample. Nothing while not monitoring or when the reading fails.
    virtual QCoro::Task<std::optional<NetworkSnapshot>> sampleNow() = 0;
    // Measures the interface of this name whatever the path says, or with an empty name the
    // path's interface. While the named one is not present, each sample is a snapshot without an
    // interface.
    virtual void setMeasuredInterface(const std::string& name) = 0;
};

} // namespace nimbrel
