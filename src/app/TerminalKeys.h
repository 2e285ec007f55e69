// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <termios.h>

#include <QObject>

class QSocketNotifier;

namespace nimbrel {

// The keys typed in the terminal, one at a time, without echo, while the object lives; the
// terminal is given back as it was. Nothing when standard input is not a terminal.
class TerminalKeys : public QObject {
    Q_OBJECT

public:
    explicit TerminalKeys(std::function<void(char key)> onKey, QObject* parent = nullptr);
    ~TerminalKeys() override;

private:
    void readKeys();

    std::function<void(char)> m_onKey;
    std::optional<termios> m_saved;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace nimbrel
