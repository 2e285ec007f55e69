#pragma once

#include "PanelStatePublishing.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <QObject>

class QSocketNotifier;

namespace nimbrel {

// The title as lines of text, for terminals and tiling-window-manager bars: the plain title each
// time it changes, or, as JSON, one object per line for every new measurement and every path
// change (waybar reads "text", "tooltip" and "class").
class StatusLine : public QObject {
    Q_OBJECT

public:
    enum class Format { plain, json };

    StatusLine(const PanelStatePublishing& coordinator, Format format, std::FILE* output = stdout);

    void start();
    // Called once when a line cannot be written (the reader closed the pipe).
    void setOnOutputClosed(std::function<void()> handler) { m_onOutputClosed = std::move(handler); }

    // The JSON object for one published state.
    static std::string jsonLine(const PanelState& state);

private:
    void watchForClosedPipe();
    void closed();
    void emitLine(const PanelState& state);
    bool write(const std::string& line);

    const PanelStatePublishing& m_coordinator;
    const Format m_format;
    std::FILE* const m_output;
    std::function<void()> m_onOutputClosed;
    QMetaObject::Connection m_subscription;
    bool m_closed = false;
    std::optional<std::string> m_lastLine;
    std::optional<NetworkPathState> m_lastPathState;
    std::optional<SpeedMeasurement> m_lastMeasurement;
};

} // namespace nimbrel
