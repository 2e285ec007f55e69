// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace nimbrel {

// Turns SIGINT, SIGTERM and SIGHUP into a call on the main thread, so that they take the same
// quit path as the menu. The signal handler only writes a byte to a pipe.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(std::function<void(int signal)> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    static void handle(int signal);
    void readSignals();

    std::function<void(int)> m_onQuit;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace nimbrel
