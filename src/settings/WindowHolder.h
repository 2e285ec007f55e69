// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ClosedWindowMemory.h"

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace nimbrel {

// One window at a time, made only while it is open: made when asked for, released once closed,
// and what it brought into memory handed back once it and its children are gone. Main thread
// only.
class WindowHolder : public QObject {
    Q_OBJECT

public:
    ~WindowHolder() override;

    QWidget* window() const { return m_window; }
    bool isOpen() const { return m_window && m_window->isVisible(); }
    // Makes the window with `make` when none is open; then shows it and brings it forward.
    void show(const std::function<QWidget*()>& make);
    // Closes the window and releases it at once, not later: its view may refer to an owner that
    // goes before the event loop turns again (the quit sequence ends the program right after).
    // Where it was, if there was one.
    std::optional<QRect> close();
    // The user closed the window, which is inside its close event: it is released once that is
    // handled. Where it was, if there was one.
    std::optional<QRect> closing();

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_closingWindow;
    ClosedWindowMemory m_closedWindowMemory;
};

} // namespace nimbrel
