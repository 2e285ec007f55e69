// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace nimbrel::testing {

// The X server as a user meets it: what is on the screen, and the pointer. Windows are found with
// xwininfo, the pointer is moved and clicked with xdotool (real input events through XTEST, so
// the hosts cannot tell them from a user's), and the screen is read through Qt's xcb platform.
// On GNOME Shell's headless Wayland screen, the screen, the pointer and the windows' titles are
// MutterScreen's (the window ids and classes are X's alone).
class ScreenDriver {
public:
    struct Window {
        QString id;
        QString name;
        QRect rect;
    };

    // The root's children that are mapped and viewable.
    static QList<Window> viewableWindows();
    // The widest viewable window of that name (a panel, a tray).
    static std::optional<Window> widestWindowNamed(const QString& name);
    // What in `area` differs from `before`, a grab of the same area: where it lies, and its
    // centre of mass, which stays on a new item when its neighbours shift by a pixel or two.
    struct Change {
        QRect bounds;
        QPoint centre;
        bool operator==(const Change&) const = default;
    };
    static std::optional<Change> changedSince(const QImage& before, const QRect& area);
    // Where two grabs of `area` differ.
    static std::optional<Change> changedBetween(const QImage& before, const QImage& now,
                                                const QRect& area);
    // Where two grabs of the whole screen differ within `area`; nothing when either is missing.
    static std::optional<Change> changedWithin(const QImage& before, const QImage& now,
                                               const QRect& area);
    static QImage grab(const QRect& area);
    // A grab of `grabbed` once its part `still` has shown the same picture `times` times in a
    // row, a quarter of a second apart; a null image when it never rests so long.
    static QImage restingGrab(const QRect& grabbed, const QRect& still, int times);
    static QImage restingGrab(const QRect& area, int times)
    {
        return restingGrab(area, area, times);
    }

    static bool click(const QPoint& point, int button);
    // Presses and releases Escape (to leave GNOME Shell's overview, as a user does).
    static bool pressEscape();
    // Moves the pointer off the panels, so that no tooltip or highlight covers what is there.
    static bool parkPointer();
    // Clicks `point` and waits for a window that was not on the screen before (a menu).
    static std::optional<QRect> clickForNewWindow(const QPoint& point, int button);
    // Rests the pointer on `point` and waits for a window that was not on the screen before (a
    // tooltip).
    static std::optional<QRect> hoverForNewWindow(const QPoint& point);
    // Clicks `point` and waits for something to be drawn in `area` (a menu the shell draws).
    static std::optional<QRect> clickForNewContent(const QPoint& point, int button,
                                                   const QRect& area);
    // Whether a top-level window with this title is on the screen.
    static bool windowShown(const QString& title);
    // The id of the window with this title that process `pid` made; empty when there is none.
    static QString windowOf(const QString& title, qint64 pid);
    // Whether that window gives taskbars and window switchers an icon (_NET_WM_ICON).
    static bool windowHasIcon(const QString& id);
    // That window's WM_CLASS as xprop prints it: "instance", "class".
    static QString windowClass(const QString& id);
};

} // namespace nimbrel::testing
