// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QImage>
#include <QPoint>
#include <QSize>

namespace nimbrel {

// An icon's slot in a system tray: it shows one image, at the size the tray gives the slot, and
// tells of the pointer on it. Positions are global, in the desktop's logical pixels; sizes are in
// the screen's pixels.
class TraySlotting {
public:
    struct Events {
        // The tray gave the slot a new size (or a first one): the image is drawn again for it.
        std::function<void(QSize)> resized;
        // A pointer button went down on the slot.
        std::function<void(QPoint)> pressed;
        // The pointer came onto the slot or moved on it.
        std::function<void(QPoint)> hovered;
        std::function<void()> left;
    };

    virtual ~TraySlotting() = default;

    virtual void setEvents(Events events) = 0;
    // Empty while no tray holds the slot.
    virtual QSize size() const = 0;
    // Kept, and shown again whenever the tray exposes the slot.
    virtual void show(const QImage& image) = 0;
};

} // namespace nimbrel
