// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TraySlotting.h"

#include <utility>

namespace nimbrel {

// A tray slot played by hand: the test sizes it and moves and presses the pointer on it. Counts
// the images shown.
class MockTraySlot : public TraySlotting {
public:
    void setEvents(Events events) override { m_events = std::move(events); }
    QSize size() const override { return m_size; }
    void show(const QImage& image) override
    {
        ++m_showCount;
        m_shown = image;
    }

    void resize(QSize size)
    {
        m_size = size;
        if (m_events.resized) {
            m_events.resized(size);
        }
    }
    void press(QPoint at)
    {
        if (m_events.pressed) {
            m_events.pressed(at);
        }
    }
    void hover(QPoint at)
    {
        if (m_events.hovered) {
            m_events.hovered(at);
        }
    }
    void leave()
    {
        if (m_events.left) {
            m_events.left();
        }
    }

    const QImage& shown() const { return m_shown; }
    int showCount() const { return m_showCount; }

private:
    Events m_events;
    QSize m_size;
    QImage m_shown;
    int m_showCount = 0;
};

} // namespace nimbrel
