// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivityWindowManager.h"

#include "ActivityWindow.h"
#include "base/Clocks.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace nimbrel {

ActivityWindowManager::ActivityWindowManager(const PanelStatePublishing& published,
                                             std::weak_ptr<UsageHistoryKeeping> usageHistory)
    : m_published(published), m_usageHistory(std::move(usageHistory)),
      m_clock(&bootTimeNowNanoseconds)
{}

ActivityWindowManager::~ActivityWindowManager()
{
    // The views refer to this manager: none may outlive it.
    delete m_closingWindow.data();
    delete m_window.data();
}

std::optional<UsageReport> ActivityWindowManager::usageReport() const
{
    const auto history = m_usageHistory.lock();
    return history ? history->usageReport() : std::nullopt;
}

bool ActivityWindowManager::isWindowOpen() const
{
    return m_window && m_window->isVisible();
}

void ActivityWindowManager::showActivityWindow()
{
    if (!m_window) {
        m_closedWindowMemory.windowOpening();
        auto* window = new ActivityWindow(*this);
        window->setWindowTitle(QStringLiteral("Nimbrel Activity"));
        window->resize(520, 560);
        if (m_lastGeometry) {
            window->setGeometry(*m_lastGeometry);
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ActivityWindowManager::closeActivityWindow()
{
    if (QWidget* window = m_window.data()) {
        m_lastGeometry = window->geometry();
        m_window = nullptr;
        window->close();
        delete window;
    }
}

void ActivityWindowManager::windowWillClose()
{
    QWidget* window = m_window.data();
    if (!window) {
        return;
    }
    m_lastGeometry = window->geometry();
    m_window = nullptr;
    // Not now: the window is inside its own close event.
    m_closingWindow = window;
    window->deleteLater();
    connect(window, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_window) {
                m_closedWindowMemory.windowGone();
            }
        });
    });
}

} // namespace nimbrel
