// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/ApplicationTrafficMeter.h"
#include "panelstate/PanelStatePublishing.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>

namespace nimbrel {

// Which programs use the connection, for terminals: each second, with the panel's own
// measurement, the table of applications redrawn in place (or, when the output is not a terminal,
// printed after the last), or one JSON object a line.
class AppsLine : public QObject {
    Q_OBJECT

public:
    enum class Format { table, json };

    AppsLine(const PanelStatePublishing& coordinator,
             std::unique_ptr<ApplicationTrafficMeter> meter, Format format,
             std::FILE* output = stdout);
    ~AppsLine() override;

    void start();
    void stop();
    // Called once when the output cannot be written (the reader closed the pipe).
    void setOnOutputClosed(std::function<void()> handler) { m_onOutputClosed = std::move(handler); }

private:
    void stateChanged(const PanelState& state);
    void print(const PanelState& state);
    void write(const std::string& text);

    const PanelStatePublishing& m_coordinator;
    std::unique_ptr<ApplicationTrafficMeter> m_meter;
    const Format m_format;
    std::FILE* const m_output;
    const bool m_terminal;
    std::function<void()> m_onOutputClosed;
    QMetaObject::Connection m_subscription;
    bool m_closed = false;
};

} // namespace nimbrel
