// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalKeys.h"

#include <unistd.h>

#include <QSocketNotifier>

namespace nimbrel {

TerminalKeys::TerminalKeys(std::function<void(char)> onKey, QObject* parent)
    : QObject(parent), m_onKey(std::move(onKey))
{
    termios settings{};
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &settings) != 0) {
        return;
    }
    // Kept before the flags change, and only if the settings could be read, so the destructor
    // restores nothing it did not first save.
    m_saved = settings;
    // Each key as it is typed, unseen; Ctrl+C still interrupts.
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // A read returns as soon as one byte is there, with no timer running.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminalKeys::readKeys);
}

TerminalKeys::~TerminalKeys()
{
    if (m_saved) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &*m_saved);
    }
}

void TerminalKeys::readKeys()
{
    char keys[64];
    const ssize_t count = ::read(STDIN_FILENO, keys, sizeof keys);
    // At end of file the descriptor stays readable, so a notifier left enabled would fire on every
    // turn of the event loop.
    if (count <= 0) {
        // The terminal went away.
        m_notifier->setEnabled(false);
        return;
    }
    // One call for each byte: an arrow key sent as ESC [ A makes three.
    for (ssize_t at = 0; at < count; ++at) {
        m_onKey(keys[at]);
    }
}

} // namespace nimbrel
