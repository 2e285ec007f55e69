// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace nimbrel {

namespace {
// Carries quit signals out of the handler through a pipe: handle writes the signal number as one
// byte, the notifier wakes the event loop, and readSignals passes the number on. The ends are
// file-wide because a signal handler is given no object, so one instance at a time can use them.
int pipeEnds[2] = {-1, -1};
constexpr int quitSignals[] = {SIGINT, SIGTERM, SIGHUP};
} // namespace

QuitSignals::QuitSignals(std::function<void(int)> onQuit, QObject* parent)
    : QObject(parent), m_onQuit(std::move(onQuit))
{
    // Without O_NONBLOCK the loop in readSignals would hang once the pipe is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
    struct sigaction action {};
    action.sa_handler = &QuitSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : quitSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

QuitSignals::~QuitSignals()
{
    // Handlers go before the pipe closes, so none writes to a closed descriptor.
    for (const int signal : quitSignals) {
        std::signal(signal, SIG_DFL);
    }
    for (int& end : pipeEnds) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void QuitSignals::handle(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Nothing but async-signal-safe calls here.
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
}

void QuitSignals::readSignals()
{
    unsigned char byte = 0;
    int last = 0;
    // Signals that arrived together become one call, with the last number.
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        last = byte;
    }
    if (last != 0 && m_onQuit) {
        m_onQuit(last);
    }
}

} // namespace nimbrel
