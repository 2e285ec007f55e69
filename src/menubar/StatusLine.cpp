#include "StatusLine.h"

#include "CoordinatorTitle.h"
#include "MenuBarRenderer.h"
#include "MenuBarTooltip.h"

#include <poll.h>
#include <sys/stat.h>

#include <QSocketNotifier>
#include <QTimer>

namespace nimbrel {

StatusLine::StatusLine(ApplicationCoordinator& coordinator, Format format, std::FILE* output)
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
    m_subscriptions.clear();
    if (m_onOutputClosed) {
        m_onOutputClosed();
    }
}

void StatusLine::start()
{
    watchForClosedPipe();
    // Properties announce a change before they store it, so the line is built on a later turn,
    // once, however many properties changed together.
    m_subscriptions.push_back(m_coordinator.latestMeasurement.subscribe(
        [this](const std::optional<SpeedMeasurement>& measurement) {
            if (measurement) {
                m_newMeasurement = true;
            }
            schedule();
        }));
    m_subscriptions.push_back(
        m_coordinator.dominantDirection.subscribe([this](NetworkDirection) { schedule(); }));
    m_subscriptions.push_back(
        m_coordinator.pathState.subscribe([this](const NetworkPathState&) { schedule(); }));
    m_subscriptions.push_back(
        m_coordinator.preferences.subscribe([this](const AppPreferences&) { schedule(); }));
}

void StatusLine::schedule()
{
    if (m_scheduled || m_closed) {
        return;
    }
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        emitLine();
    });
}

void StatusLine::emitLine()
{
    if (m_format == Format::plain) {
        const std::string title =
            MenuBarRenderer::renderPlainText(CoordinatorTitle::content(m_coordinator));
        if (title != m_lastLine) {
            m_lastLine = title;
            write(title);
        }
        return;
    }
    const auto& path = m_coordinator.pathState.get();
    const bool pathChanged = path != m_lastPathState;
    const std::string line = jsonLine(m_coordinator);
    // Every new measurement and every path change; otherwise only when the line itself changed.
    if (m_newMeasurement || pathChanged || line != m_lastLine) {
        m_newMeasurement = false;
        m_lastPathState = path;
        m_lastLine = line;
        write(line);
    }
}

std::string StatusLine::jsonLine(const ApplicationCoordinator& coordinator)
{
    const MenuBarContent content = CoordinatorTitle::content(coordinator);
    const std::string title = MenuBarRenderer::renderPlainText(content);
    const auto interface = CoordinatorTitle::measuredInterface(coordinator);
    const auto& measurement = coordinator.latestMeasurement.get();
    const bool measured = content.isConnected && measurement.has_value();

    Json line = Json::object();
    line["text"] = title;
    line["tooltip"] = MenuBarTooltip::text(title, content.isConnected, interface);
    line["class"] = content.isConnected ? "connected" : "disconnected";
    line["downloadBytesPerSecond"] = measured ? measurement->downloadBytesPerSecond() : 0.0;
    line["uploadBytesPerSecond"] = measured ? measurement->uploadBytesPerSecond() : 0.0;
    line["interface"] = interface ? Json(*interface) : Json(nullptr);
    return line.dump();
}

bool StatusLine::write(const std::string& line)
{
    if (m_closed) {
        return false;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), m_output) == line.size() &&
                         std::fputc('\n', m_output) != EOF && std::fflush(m_output) == 0;
    if (!written) {
        closed();
    }
    return written;
}

} // namespace nimbrel
