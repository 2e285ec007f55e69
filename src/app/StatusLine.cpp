// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include "base/WriteAll.h"
#include "formatting/Sparkline.h"
#include "menubar/MenuBarRenderer.h"
#include "menubar/MenuBarTooltip.h"

#include <poll.h>
#include <sys/stat.h>

#include <QSocketNotifier>
#include <QTimer>

namespace nimbrel {

StatusLine::StatusLine(const PanelStatePublishing& coordinator, Format format, std::FILE* output)
    : m_coordinator(coordinator), m_format(format), m_output(output)
{}

// A reader that goes away is otherwise noticed only at the next write, which on an idle
// connection may never come. On a pipe or socket, the write end polls as readable exactly when
// the reader has gone (POLLERR/POLLHUP); a terminal is left alone, since typing makes it readable.
void StatusLine::watchForClosedPipe()
{
    const int descriptor = ::fileno(m_output);
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 ||
        !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        return;
    }
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
        pollfd check{descriptor, 0, 0};
        if (::poll(&check, 1, 0) == 1 && (check.revents & (POLLERR | POLLHUP))) {
            notifier->setEnabled(false);
            closed();
        }
    });
}

void StatusLine::closed()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    disconnect(m_subscription);
    if (m_onOutputClosed) {
        m_onOutputClosed();
    }
}

void StatusLine::start(std::chrono::milliseconds firstAnswerWait)
{
    // Lines go to the descriptor itself; what stdio still holds goes before them.
    std::fflush(m_output);
    watchForClosedPipe();
    m_subscription = connect(&m_coordinator, &PanelStatePublishing::panelStateChanged, this,
                             &StatusLine::stateChanged);
    // The first look waits a turn, so that a coordinator started right after this has loaded the
    // stored preferences by then.
    QTimer::singleShot(0, this, [this] { stateChanged(m_coordinator.panelState()); });
    QTimer::singleShot(firstAnswerWait, this, [this] {
        if (!m_firstLinePrinted) {
            emitLine(m_coordinator.panelState());
        }
    });
}

void StatusLine::stop()
{
    m_closed = true;
    disconnect(m_subscription);
}

void StatusLine::stateChanged(const PanelState& state)
{
    // Until the monitor answers, "disconnected" is only an assumption.
    if (m_firstLinePrinted || state.isMeasuring()) {
        emitLine(state);
    }
}

void StatusLine::emitLine(const PanelState& state)
{
    if (m_closed) {
        return;
    }
    m_firstLinePrinted = true;
    if (m_format == Format::plain) {
        const MenuBarContent content = MenuBarContentBuilder::build(state);
        std::string title =
            MenuBarRenderer::renderPlainText(m_options.fixedWidth ? content.padded() : content);
        if (m_options.sparkline) {
            title += ' ' + sparkline(state, m_coordinator.speedHistory());
        }
        title += '\n';
        if (title != m_lastLine) {
            m_lastLine = std::move(title);
            write(*m_lastLine);
        }
        return;
    }
    const bool newMeasurement =
        state.latestMeasurement && state.latestMeasurement != m_lastMeasurement;
    const bool pathChanged = state.pathState != m_lastPathState;
    std::string line = jsonLine(state, m_coordinator.speedHistory(), m_options);
    line += '\n';
    m_lastMeasurement = state.latestMeasurement;
    // Every new measurement and every path change; otherwise only when the line itself changed.
    if (newMeasurement || pathChanged || line != m_lastLine) {
        m_lastPathState = state.pathState;
        m_lastLine = std::move(line);
        write(*m_lastLine);
    }
}

std::string StatusLine::sparkline(const PanelState& state, const SpeedHistory& history)
{
    NetworkDirection direction = NetworkDirection::download;
    switch (state.preferences.displayMode) {
    case DisplayMode::bothDirections:
        break;
    case DisplayMode::singleDirectionManual:
        direction = state.preferences.manualDirection;
        break;
    case DisplayMode::singleDirectionAutomatic:
        direction = state.dominantDirection;
        break;
    }
    // Counted back from the latest measurement, the history's newest; without one (no path),
    // all gaps.
    std::vector<std::optional<SpeedSample>> slots(Sparkline::seconds);
    if (state.isMeasuring() && state.latestMeasurement && !history.empty()) {
        slots = history.lastSeconds(history.newest().bootTimeNanoseconds, Sparkline::seconds);
    }
    return Sparkline::render(slots, direction);
}

std::string StatusLine::jsonLine(const PanelState& state, const SpeedHistory& history,
                                 StatusLineOptions options)
{
    const MenuBarContent content = MenuBarContentBuilder::build(state);
    const std::string title = MenuBarRenderer::renderPlainText(content);
    const auto& interface = state.measuredInterface;
    const auto& measurement = state.latestMeasurement;
    const bool measured = content.isConnected && measurement.has_value();

    Json line = Json::object();
    const std::string recent = sparkline(state, history);
    std::string text =
        options.fixedWidth ? MenuBarRenderer::renderPlainText(content.padded()) : title;
    if (options.sparkline) {
        text += ' ' + recent;
    }
    line["text"] = text;
    // The tooltip keeps the plain title: it is read, not laid out beside other blocks.
    line["tooltip"] = MenuBarTooltip::text(title, content.isConnected, interface,
                                           state.requestedInterface, state.usage);
    line["class"] = content.isConnected ? "connected" : "disconnected";
    line["downloadBytesPerSecond"] = measured ? measurement->downloadBytesPerSecond() : 0.0;
    line["uploadBytesPerSecond"] = measured ? measurement->uploadBytesPerSecond() : 0.0;
    line["interface"] = interface ? Json(*interface) : Json(nullptr);
    // The numbers above are always bytes per second; this is what "text" counts in.
    line["unit"] = rawValue(state.preferences.speedUnit);
    // The last seconds in block characters, for bars that lay it out on their own.
    line["sparkline"] = recent;
    // The interface's name may be any bytes its creator chose: what is not UTF-8 is given as
    // U+FFFD rather than ending the line.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One write per line, straight to the descriptor: a bar reads whole lines, and stdio would only
// copy the line once more.
void StatusLine::write(std::string_view line)
{
    if (!m_closed && !writeAll(::fileno(m_output), line)) {
        closed();
    }
}

} // namespace nimbrel
