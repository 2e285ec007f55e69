// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkInterfaceProviding.h"
#include "NetworkInterfaceSelector.h"
#include "NetworkMonitoring.h"
#include "PathMonitorProviding.h"
#include "SampleTicking.h"
#include "preferences/AppConfiguration.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include <QObject>
#include <QThread>

namespace nimbrel {

class SamplingTask;

// The network monitor: follows the path through a path-monitor provider and samples the chosen
// interface's counters once a second, at start and after every path change.
//
// Its operations run on the thread it lives on, one at a time; they interleave only where they
// wait (for a counter reading). Work started for one monitoring run carries the run's number
// and is dropped once another run has begun.
class NetworkPathManager : public QObject, public NetworkMonitoring {
    Q_OBJECT

public:
    static constexpr std::chrono::nanoseconds defaultSamplingInterval{
        static_cast<std::int64_t>(AppConfiguration::defaultSamplingIntervalSeconds * 1e9)};

    // Without a ticker, the event loop's precise timer. One monitoring run at a time sleeps on
    // the ticker.
    explicit NetworkPathManager(
        std::shared_ptr<PathMonitorProviding> provider = nullptr,
        std::shared_ptr<NetworkInterfaceProviding> interfaceProvider = nullptr,
        NetworkInterfaceSelector interfaceSelector = {},
        NetworkPathState initialState = NetworkPathState::unsatisfied(),
        std::shared_ptr<SampleTicking> ticker = nullptr,
        std::chrono::nanoseconds samplingInterval = defaultSamplingInterval);
    ~NetworkPathManager() override;

    bool isMonitoring() const override { return m_isMonitoring; }
    std::optional<NetworkSnapshot> currentSnapshot() const override { return m_currentSnapshot; }
    NetworkPathState currentPathState() const override { return m_currentPathState; }
    AsyncStream<NetworkSnapshot> snapshotStream() override;
    AsyncStream<NetworkPathState> pathStateStream() override;
    QCoro::Task<> startMonitoring() override;
    QCoro::Task<> stopMonitoring() override;
    QCoro::Task<std::optional<NetworkSnapshot>> sampleNow() override;
    void setMeasuredInterface(const std::string& name) override;

    const NetworkInterfaceSelector::SelectionResult& currentSelectionResult() const
    {
        return m_currentSelectionResult;
    }
    bool isSamplingTaskActive() const;
    std::uint64_t currentSessionID() const { return m_currentSessionID; }
    std::size_t subscriberCount() const
    {
        return m_pathContinuations.size() + m_snapshotContinuations.size();
    }

    // One sample: read the counters, choose the interface, hand its snapshot to the subscribers.
    QCoro::Task<std::optional<NetworkSnapshot>> sampleCurrentSnapshot();
    // A path state from the provider, for the run numbered `sessionID`.
    QCoro::Task<> handlePathUpdate(NetworkPathState state, std::uint64_t sessionID);

private:
    void removePathContinuation(std::uint64_t id);
    void removeSnapshotContinuation(std::uint64_t id);

    bool m_isMonitoring = false;
    NetworkPathState m_currentPathState;
    std::optional<NetworkSnapshot> m_currentSnapshot;
    NetworkInterfaceSelector::SelectionResult m_currentSelectionResult =
        NetworkInterfaceSelector::SelectionResult::noActivePath();
    const std::shared_ptr<PathMonitorProviding> m_provider;
    const std::shared_ptr<NetworkInterfaceProviding> m_interfaceProvider;
    const NetworkInterfaceSelector m_interfaceSelector;
    // Empty: the path's interface.
    std::string m_measuredInterface;
    const std::shared_ptr<SampleTicking> m_ticker;
    const std::chrono::nanoseconds m_samplingInterval;
    // Stands for the serial queue "nimbrel.pathmonitor" on which path updates arrive; started on
    // the first start of monitoring.
    QThread m_monitorQueue;
    std::uint64_t m_currentSessionID = 0;
    std::uint64_t m_nextSubscriberID = 0;
    std::map<std::uint64_t, AsyncStreamSink<NetworkPathState>> m_pathContinuations;
    std::map<std::uint64_t, AsyncStreamSink<NetworkSnapshot>> m_snapshotContinuations;
    std::shared_ptr<SamplingTask> m_samplingTask;
};

} // namespace nimbrel
