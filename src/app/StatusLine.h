// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panelstate/PanelStatePublishing.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>

class QSocketNotifier;

namespace nimbrel {

// How the status line's text is laid out.
struct StatusLineOptions {
    // Each speed led by figure spaces to the widest speed's length.
    bool fixedWidth = false;
    // The text ends with the last seconds as a sparkline.
    bool sparkline = false;
};

// The title as lines of text, for terminals and tiling-window-manager bars: the plain title each
// time it changes, or, as JSON, one object per line for every new measurement and every path
// change (waybar reads "text", "tooltip" and "class").
class StatusLine : public QObject {
    Q_OBJECT

public:
    enum class Format { plain, json };

    StatusLine(const PanelStatePublishing& coordinator, Format format, std::FILE* output = stdout);

    // Prints the first line once the path monitor has found a connection, or after
    // `firstAnswerWait` if it finds none, so that a bar does not show a disconnection for the
    // moment before its first answer.
    void start(std::chrono::milliseconds firstAnswerWait = std::chrono::seconds(1));
    // Prints nothing more: the state that a stopping measurement publishes is not news.
    void stop();
    // Called once when a line cannot be written (the reader closed the pipe).
    void setOnOutputClosed(std::function<void()> handler) { m_onOutputClosed = std::move(handler); }
    // Each speed of the text led by figure spaces to the widest speed's length, so that a bar's
    // block keeps its width as the digits change. Before start.
    void setFixedWidth(bool fixedWidth) { m_options.fixedWidth = fixedWidth; }
    // The text ends with the last seconds as a sparkline. Before start.
    void setSparkline(bool sparkline) { m_options.sparkline = sparkline; }

    // The JSON object for one published state and the history it ends.
    static std::string jsonLine(const PanelState& state, const SpeedHistory& history,
                                StatusLineOptions options = {});
    // The last seconds of the direction the title follows: download, the chosen one in the
    // manual mode, the dominant one in the automatic mode. Gaps where nothing was measured.
    static std::string sparkline(const PanelState& state, const SpeedHistory& history);

private:
    void watchForClosedPipe();
    void closed();
    void stateChanged(const PanelState& state);
    void emitLine(const PanelState& state);
    // `line` with its newline.
    void write(std::string_view line);

    const PanelStatePublishing& m_coordinator;
    const Format m_format;
    std::FILE* const m_output;
    std::function<void()> m_onOutputClosed;
    QMetaObject::Connection m_subscription;
    StatusLineOptions m_options;
    bool m_closed = false;
    bool m_firstLinePrinted = false;
    // With its newline, as written.
    std::optional<std::string> m_lastLine;
    std::optional<NetworkPathState> m_lastPathState;
    std::optional<SpeedMeasurement> m_lastMeasurement;
};

} // namespace nimbrel
