// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHolder.h"

#include <QTimer>

namespace nimbrel {

WindowHolder::~WindowHolder()
{
    // The views refer to the holder's owner: none may outlive it, not even one about to go.
    delete m_closingWindow.data();
    delete m_window.data();
}

void WindowHolder::show(const std::function<QWidget*()>& make)
{
    if (!m_window) {
        m_closedWindowMemory.windowOpening();
        m_window = make();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

std::optional<QRect> WindowHolder::close()
{
    QWidget* window = m_window.data();
    if (!window) {
        return std::nullopt;
    }
    const QRect geometry = window->geometry();
    m_window = nullptr;
    window->close();
    delete window;
    return geometry;
}

std::optional<QRect> WindowHolder::closing()
{
    QWidget* window = m_window.data();
    if (!window) {
        return std::nullopt;
    }
    const QRect geometry = window->geometry();
    m_window = nullptr;
    m_closingWindow = window;
    window->deleteLater();
    connect(window, &QObject::destroyed, this, [this] {
        // Once the window and its children are all gone.
        QTimer::singleShot(0, this, [this] {
            if (!m_window) {
                m_closedWindowMemory.windowGone();
            }
        });
    });
    return geometry;
}

} // namespace nimbrel
