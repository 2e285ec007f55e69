// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ActivitySpan.h"
#include "apps/ApplicationTrafficMeter.h"
#include "base/ObservableProperty.h"
#include "panelstate/PanelStatePublishing.h"
#include "settings/WindowHolder.h"
#include "usage/UsageHistoryKeeping.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QRect>
#include <QWidget>

namespace nimbrel {

// Owns the activity window and what outlives it: the chosen span and where the window was. The
// figures it shows are the coordinator's, read when it publishes; the window exists only while
// it is open, and what it brought into memory is handed back once it is gone. Main thread only.
class ActivityWindowManager : public QObject {
    Q_OBJECT

public:
    ActivityWindowManager(const PanelStatePublishing& published,
                          std::weak_ptr<UsageHistoryKeeping> usageHistory = {});
    ~ActivityWindowManager() override;

    // Sends spanChanged once a new value is stored.
    ObservableProperty<ActivitySpan> span{ActivitySpan::lastTenMinutes, [this](ActivitySpan value) {
                                              Q_EMIT spanChanged(value);
                                          }};

    const PanelStatePublishing& published() const { return m_published; }
    std::optional<UsageReport> usageReport() const;
    // The boot clock's now, against which the graph counts back.
    std::uint64_t now() const { return m_clock(); }
    void setClock(std::function<std::uint64_t()> clock) { m_clock = std::move(clock); }

    // Who uses the connection, measured while the window is open: a new meter for each window.
    using MeterFactory =
        std::function<std::unique_ptr<ApplicationTrafficMeter>(std::string& error)>;
    std::unique_ptr<ApplicationTrafficMeter> makeApplicationMeter(std::string& error) const
    {
        return m_meterFactory(error);
    }
    void setMeterFactory(MeterFactory factory) { m_meterFactory = std::move(factory); }

    QWidget* window() const { return m_windows.window(); }
    bool isWindowOpen() const;
    // Creates the window when none is open, where the last one was; otherwise brings it forward.
    void showActivityWindow();
    // Closes the window and releases it at once.
    void closeActivityWindow();
    // The user closed the window: it is released once its close has been handled.
    void windowWillClose();

Q_SIGNALS:
    void spanChanged(nimbrel::ActivitySpan span);

private:
    const PanelStatePublishing& m_published;
    std::weak_ptr<UsageHistoryKeeping> m_usageHistory;
    std::function<std::uint64_t()> m_clock;
    MeterFactory m_meterFactory;
    std::optional<QRect> m_lastGeometry;
    // Last, so that it goes first: the view refers to this manager's members.
    WindowHolder m_windows;
};

} // namespace nimbrel
