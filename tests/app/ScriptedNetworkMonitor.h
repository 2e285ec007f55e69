// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "network/NetworkMonitoring.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace nimbrel::testing {

// A network monitor whose path states and snapshots the test hands out by hand.
class ScriptedNetworkMonitor : public NetworkMonitoring {
public:
    // Each new path stream begins with this value. Assigning it directly reaches no stream already
    // open; sendPath does both.
    NetworkPathState pathState = NetworkPathState::unsatisfied();
    std::optional<NetworkSnapshot> snapshot;
    // Makes startMonitoring() throw after counting the attempt and before monitoring is switched
    // on.
    bool failToStart = false;
    int startCount = 0;
    int stopCount = 0;
    // What a reading outside the rhythm gives; without it, the current snapshot again.
    std::optional<NetworkSnapshot> nextSample;
    int sampleNowCount = 0;
    // What the coordinator asked to measure; empty for the path's interface.
    std::string measuredInterface;

    bool isMonitoring() const override { return m_monitoring; }
    std::optional<NetworkSnapshot> currentSnapshot() const override { return snapshot; }
    NetworkPathState currentPathState() const override { return pathState; }

    // Unlike a path stream, this one does not begin with the current value: a reader gets only
    // what sendSnapshot gives out afterwards.
    AsyncStream<NetworkSnapshot> snapshotStream() override
    {
        auto [stream, sink] = AsyncStream<NetworkSnapshot>::make();
        m_snapshotSinks.push_back(sink);
        // A structured binding is not moved implicitly on return, hence the explicit move.
        return std::move(stream);
    }
    AsyncStream<NetworkPathState> pathStateStream() override
    {
        auto [stream, sink] = AsyncStream<NetworkPathState>::make();
        sink.yield(pathState);
        m_pathSinks.push_back(sink);
        return std::move(stream);
    }
    QCoro::Task<> startMonitoring() override
    {
        ++startCount;
        if (failToStart) {
            throw std::runtime_error("scripted failure");
        }
        m_monitoring = true;
        co_return;
    }
    QCoro::Task<> stopMonitoring() override
    {
        ++stopCount;
        m_monitoring = false;
        for (auto& sink : m_pathSinks) {
            sink.finish();
        }
        for (auto& sink : m_snapshotSinks) {
            sink.finish();
        }
        // Finished sinks are dropped, so after a restart values go only to streams requested
        // since.
        m_pathSinks.clear();
        m_snapshotSinks.clear();
        co_return;
    }

    QCoro::Task<std::optional<NetworkSnapshot>> sampleNow() override
    {
        // Counted even when monitoring is off and the call gives nothing.
        ++sampleNowCount;
        if (!m_monitoring) {
            co_return std::nullopt;
        }
        if (nextSample) {
            // The exchange empties nextSample, so it serves one call: the first sends it to the
            // open streams and returns it, the next returns the same snapshot without sending
            // anything.
            sendSnapshot(*std::exchange(nextSample, std::nullopt));
        }
        co_return snapshot;
    }

    void setMeasuredInterface(const std::string& name) override { measuredInterface = name; }

    void sendPath(const NetworkPathState& state)
    {
        pathState = state;
        for (auto& sink : m_pathSinks) {
            sink.yield(state);
        }
    }
    void sendSnapshot(const NetworkSnapshot& next)
    {
        // Stored before the sinks yield, so a reader that asks for currentSnapshot() on receiving
        // it finds the same one.
        snapshot = next;
        for (auto& sink : m_snapshotSinks) {
            sink.yield(next);
        }
    }

private:
    bool m_monitoring = false;
    std::vector<AsyncStreamSink<NetworkPathState>> m_pathSinks;
    std::vector<AsyncStreamSink<NetworkSnapshot>> m_snapshotSinks;
};

} // namespace nimbrel::testing
