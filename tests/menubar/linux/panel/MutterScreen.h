// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>

namespace nimbrel::testing {

// GNOME Shell's compositor as the screen, where there is no X server (a headless Wayland
// session): what is on it through org.gnome.Shell.Screenshot, the pointer through mutter's
// remote desktop interface (real input events, as a screen-sharing tool sends them), and the
// windows' titles through org.gnome.Shell.Introspect. The shell answers the first and the last
// only to the names of its own tools: on the test's private bus, the test takes those names, as
// the screenshot tool and the desktop portal take them in a session.
class MutterScreen {
public:
    // Whether the test runs on such a screen (NIMBREL_SCREEN=mutter).
    static bool inUse();
    // A null image when the shell does not answer.
    static QImage grab(const QRect& area);
    static bool movePointer(const QPoint& to);
    // Presses and releases `button`, numbered as X numbers them (1 left, 2 middle, 3 right).
    static bool click(int button);
    // Presses and releases the key of X keysym `keysym`.
    static bool pressKey(quint32 keysym);
    static QStringList windowTitles();
};

} // namespace nimbrel::testing
