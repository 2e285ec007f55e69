// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TraySlotting.h"

#include <cstdint>
#include <memory>

#include <QAbstractNativeEventFilter>

struct xcb_connection_t;

namespace nimbrel {

// The slot in an XEmbed system tray, on the X connection the application already has: a window
// of ours that the tray embeds, into which each image is copied with one request and blended by
// the X server (RENDER) over the tray's own background. When the tray goes away, the window is
// dropped; when one starts (its MANAGER announcement), a new window docks in it, in the visual it
// asks for. Does nothing where the application does not run on X11.
class SystemTraySlot : public TraySlotting, private QAbstractNativeEventFilter {
public:
    SystemTraySlot();
    ~SystemTraySlot() override;

    void setEvents(Events events) override;
    QSize size() const override;
    void show(const QImage& image) override;

private:
    struct Atoms;
    struct Window;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Drops the window held, then docks a new one if a tray runs.
    void dock();
    void dropWindow();
    void paint();
    void resized(QSize size);

    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<Atoms> m_atoms;
    std::unique_ptr<Window> m_window;
    Events m_events;
    QImage m_image;
};

} // namespace nimbrel
