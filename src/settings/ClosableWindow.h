// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QWidget>

namespace nimbrel {

// A top-level window around one view, as the program's windows are: the logo as its icon, a
// window (not a client area) to assistive technologies, closed by Escape and Ctrl+W. Tells
// `closing` when it is closed, from inside its close event.
class ClosableWindow : public QWidget {
    Q_OBJECT

public:
    ClosableWindow(QWidget* view, std::function<void()> closing);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_closing;
};

} // namespace nimbrel
