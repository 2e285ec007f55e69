// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivityWindowManager.h"

#include "ActivityView.h"
#include "base/Clocks.h"
#include "settings/ClosableWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace nimbrel {

// Only references and defaults are set up; no window is built until one is asked for. The
// published state is held by reference and must outlive this manager, while the weak pointer
// leaves the usage store's lifetime to its owner. setClock and setMeterFactory replace the two
// defaults.
ActivityWindowManager::ActivityWindowManager(const PanelStatePublishing& published,
                                             std::weak_ptr<UsageHistoryKeeping> usageHistory)
    : m_published(published), m_usageHistory(std::move(usageHistory)),
      m_clock(&bootTimeNowNanoseconds), m_meterFactory(&ApplicationTrafficMeter::open)
{}

ActivityWindowManager::~ActivityWindowManager() = default;

std::optional<UsageReport> ActivityWindowManager::usageReport() const
{
    // The locked pointer keeps the store alive for the length of the read. If the store is gone,
    // or none was ever given, the caller gets nullopt.
    const auto history = m_usageHistory.lock();
    return history ? history->usageReport() : std::nullopt;
}

bool ActivityWindowManager::isWindowOpen() const
{
    return m_windows.isOpen();
}

void ActivityWindowManager::showActivityWindow()
{
    // Where the last one was, or centred the first time.
    m_windows.show([this] {
        auto* window = new ClosableWindow(new ActivityView(*this), [this] { windowWillClose(); });
        window->setWindowTitle(QStringLiteral("Nimbrel Activity"));
        window->resize(560, 720);
        if (m_lastGeometry) {
            window->setGeometry(*m_lastGeometry);
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Centres the whole frame, not just the contents, since move() places the frame's
            // corner. Without decorations, 560 by 720 on an available area of 1920 by 1040 at the
            // origin lands at (680, 160). With no screen at all, placement is left to the
            // platform.
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        return window;
    });
}

void ActivityWindowManager::closeActivityWindow()
{
    // An empty result leaves the remembered geometry as it was, so closing when there is nothing
    // to report does not lose the last position.
    if (const auto geometry = m_windows.close()) {
        m_lastGeometry = geometry;
    }
}

void ActivityWindowManager::windowWillClose()
{
    if (const auto geometry = m_windows.closing()) {
        m_lastGeometry = geometry;
    }
}

} // namespace nimbrel
