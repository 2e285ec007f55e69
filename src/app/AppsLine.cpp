// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppsLine.h"

#include "base/WriteAll.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace nimbrel {

namespace {

// Home, then clear to the end: the table is drawn over the last without flicker.
constexpr const char* redraw = "\x1b[H\x1b[J";
// The alternate screen, as full-screen terminal programs use: the shell's lines come back after.
constexpr const char* enterScreen = "\x1b[?1049h\x1b[?25l";
// Undoes enterScreen in reverse: the cursor is shown again, then the normal screen returns.
constexpr const char* leaveScreen = "\x1b[?25h\x1b[?1049l";

// Falls back to 80 columns when the size cannot be read or is reported as zero. Asked anew for
// each table, so a resized terminal is followed.
std::size_t terminalWidth(int descriptor)
{
    winsize size{};
    if (::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

} // namespace

AppsLine::AppsLine(const PanelStatePublishing& coordinator,
                   std::unique_ptr<ApplicationTrafficMeter> meter, Format format, std::FILE* output)
    : m_coordinator(coordinator), m_meter(std::move(meter)), m_format(format), m_output(output),
      m_terminal(format == Format::table && ::isatty(::fileno(output)) != 0)
{}

AppsLine::~AppsLine()
{
    stop();
}

void AppsLine::start()
{
    // Later output goes straight to the descriptor, past stdio's buffer; text still buffered would
    // otherwise appear after it.
    std::fflush(m_output);
    if (m_terminal) {
        write(std::string(enterScreen) + "Waiting for the first second to be measured…\n");
    }
    m_subscription = connect(&m_coordinator, &PanelStatePublishing::panelStateChanged, this,
                             &AppsLine::stateChanged);
}

void AppsLine::stop()
{
    if (m_closed) {
        return;
    }
    disconnect(m_subscription);
    if (m_terminal) {
        // Has to precede setting m_closed, because write does nothing once that is set.
        write(leaveScreen);
    }
    m_closed = true;
}

void AppsLine::stateChanged(const PanelState& state)
{
    // The meter decides whether there is a new table to show; state changes it does not take up
    // print nothing.
    if (!m_closed && m_meter->follow(state.latestMeasurement, state.isMeasuring())) {
        print(state);
    }
}

void AppsLine::print(const PanelState& state)
{
    const ApplicationTrafficTable& table = m_meter->table();
    if (m_format == Format::json) {
        write(table.json() + "\n");
        return;
    }
    const std::size_t width = m_terminal ? terminalWidth(::fileno(m_output)) : 80;
    std::string text = m_terminal ? redraw : "";
    text += "Who is using " + state.measuredInterface.value_or("the connection") +
            ": TCP by program, and the rest" + (m_terminal ? "; q quits" : "") + "\n\n";
    text += table.text(width);
    text += "\n";
    write(text);
}

void AppsLine::write(const std::string& text)
{
    if (!m_closed && !writeAll(::fileno(m_output), text)) {
        // Set before the handler is called, so a handler that calls stop returns at once and no
        // further write is tried.
        m_closed = true;
        disconnect(m_subscription);
        if (m_onOutputClosed) {
            m_onOutputClosed();
        }
    }
}

} // namespace nimbrel
