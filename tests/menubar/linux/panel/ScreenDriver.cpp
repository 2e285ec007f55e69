// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenDriver.h"

#include "MutterScreen.h"
#include "support/AsyncTesting.h"

#include <chrono>
#include <functional>
#include <utility>

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

namespace nimbrel::testing {

namespace {

using namespace std::chrono_literals;

// Gives back whatever the program printed to standard output. The exit code and standard error are
// not looked at, so a program that is missing or fails early yields an empty string, which the
// callers read as "not found".
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        // The second wait collects the killed process, so that `process` is not destroyed while it
        // still runs.
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Lines that do not match, such as the heading and the root's own entry, are skipped. A window
// without a name gets an empty one, because the second group then captures nothing.
QList<ScreenDriver::Window> children()
{
    // Lines look like:   0x40001f "wrapper-2.0": ("wrapper-2.0" "Wrapper-2.0")  141x59+0+0  +0+0
    static const QRegularExpression line(QStringLiteral(
        R"re(^\s+(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)).*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)$)re"));
    QList<ScreenDriver::Window> windows;
    const QString tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    for (const QString& text : tree.split(QLatin1Char('\n'))) {
        const auto match = line.match(text);
        if (match.hasMatch()) {
            // Captures 7 and 8 are the position on the root window, while 5 and 6 are relative to
            // the parent and stay unused. The sample line above gives QRect(0, 0, 141, 59).
            windows.append({match.captured(1), match.captured(2),
                            QRect(match.captured(7).toInt(), match.captured(8).toInt(),
                                  match.captured(3).toInt(), match.captured(4).toInt())});
        }
    }
    return windows;
}

// Starts one xwininfo per window. A window that closed since it was listed prints no map state and
// so counts as not viewable.
bool isViewable(const QString& id)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
        .contains(QStringLiteral("Map State: IsViewable"));
}

} // namespace

QList<ScreenDriver::Window> ScreenDriver::viewableWindows()
{
    QList<Window> viewable;
    for (const Window& window : children()) {
        // Tiny windows are helpers (selection owners, input-only), never a menu or a panel.
        if (window.rect.width() >= 8 && window.rect.height() >= 8 && isViewable(window.id)) {
            viewable.append(window);
        }
    }
    return viewable;
}

std::optional<ScreenDriver::Window> ScreenDriver::widestWindowNamed(const QString& name)
{
    std::optional<Window> widest;
    for (const Window& window : viewableWindows()) {
        // Strictly wider, so among equally wide windows the first one listed wins.
        if (window.name == name && (!widest || window.rect.width() > widest->rect.width())) {
            widest = window;
        }
    }
    return widest;
}

QImage ScreenDriver::grab(const QRect& area)
{
    if (MutterScreen::inUse()) {
        return MutterScreen::grab(area);
    }
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

std::optional<ScreenDriver::Change> ScreenDriver::changedSince(const QImage& before,
                                                               const QRect& area)
{
    return changedBetween(before, grab(area), area);
}

std::optional<ScreenDriver::Change>
ScreenDriver::changedWithin(const QImage& before, const QImage& now, const QRect& area)
{
    if (before.isNull() || now.isNull()) {
        return std::nullopt;
    }
    return changedBetween(before.copy(area), now.copy(area), area);
}

QImage ScreenDriver::restingGrab(const QRect& grabbed, const QRect& still, int times)
{
    const QRect part = still.translated(-grabbed.topLeft());
    QImage now;
    int same = 0;
    runEventLoopUntil(
        [&] {
            const QImage before = std::exchange(now, grab(grabbed));
            same = !now.isNull() && !before.isNull() && now.copy(part) == before.copy(part)
                       ? same + 1
                       : 0;
            if (same + 1 >= times) {
                return true;
            }
            runEventLoopFor(250ms);
            return false;
        },
        40s);
    return same + 1 >= times ? now : QImage();
}

std::optional<ScreenDriver::Change>
ScreenDriver::changedBetween(const QImage& before, const QImage& now, const QRect& area)
{
    // Images of different sizes cannot be compared by position, and `before.pixel` could be asked
    // for a point outside it, so the whole area counts as changed.
    if (before.size() != now.size()) {
        return Change{area, area.center()};
    }
    QRect changed;
    // 64 bits, because the sums outgrow an int: a fully changed 2560x1440 grab adds up to about
    // 4.7 billion in x.
    qint64 sumX = 0;
    qint64 sumY = 0;
    qint64 count = 0;
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) {
            if (now.pixel(x, y) != before.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    // Also keeps the divisions below from dividing by zero.
    if (count == 0) {
        return std::nullopt;
    }
    // Pixels are counted from the grab's corner, so both results are moved back to screen
    // coordinates. With `area` at (100, 200) and changes at (10, 4) and (13, 4), the bounds are
    // 4x1 at (110, 204) and the centre is (111, 204), since 23 / 2 rounds down to 11.
    return Change{changed.translated(area.topLeft()),
                  area.topLeft() + QPoint(int(sumX / count), int(sumY / count))};
}

namespace {

// Halfway down an edge of the screen: away from the panels along the top and the bottom.
QPoint awayFrom(const QPoint& point)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Picks the edge in the other half: on a 1920x1080 screen at the origin, x = 100 gives (1919,
    // 539). The centre itself goes to the left edge.
    return {point.x() < screen.center().x() ? screen.right() : screen.left(), screen.center().y()};
}

// Unlike run(), this reports failure: false when xdotool cannot start, takes over ten seconds or
// exits with an error.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

} // namespace

bool ScreenDriver::parkPointer()
{
    const QPoint away = awayFrom(QGuiApplication::primaryScreen()->geometry().center());
    if (MutterScreen::inUse()) {
        return MutterScreen::movePointer(away);
    }
    // Without --sync, which waits for ever when the pointer is there already.
    return xdotool(
        {QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
}

bool ScreenDriver::click(const QPoint& point, int button)
{
    // The pointer comes from elsewhere, as a user's does, in steps as a hand moves it: GTK panels
    // take a click on a widget created under a pointer that has not moved since as no click at
    // all, and Qt 6.8's menus one that came after fewer than seven motions over the menu.
    const QPoint away = awayFrom(point);
    // From there to 16 pixels short of the point (within the entry it lands on, as entries are
    // wider), then the rest in small steps.
    const QPoint approach(point.x() + (away.x() < point.x() ? -16 : 16), point.y());
    QList<QPoint> path{approach};
    for (int step = 1; step < 8; ++step) {
        path.append(approach + (point - approach) * step / 8);
    }
    if (MutterScreen::inUse()) {
        path.prepend(away);
        path.append(point);
        for (const QPoint& on : path) {
            if (!MutterScreen::movePointer(on)) {
                return false;
            }
            runEventLoopFor(on == away ? 100ms : 20ms);
        }
        return MutterScreen::click(button);
    }
    QStringList arguments{QStringLiteral("mousemove"), QString::number(away.x()),
                          QString::number(away.y()), QStringLiteral("sleep"),
                          QStringLiteral("0.1")};
    for (const QPoint& on : path) {
        arguments << QStringLiteral("mousemove") << QString::number(on.x())
                  << QString::number(on.y()) << QStringLiteral("sleep") << QStringLiteral("0.02");
    }
    arguments << QStringLiteral("mousemove") << QStringLiteral("--sync")
              << QString::number(point.x()) << QString::number(point.y()) << QStringLiteral("click")
              << QString::number(button);
    return xdotool(arguments);
}

bool ScreenDriver::pressEscape()
{
    if (MutterScreen::inUse()) {
        return MutterScreen::pressKey(0xff1b);
    }
    return xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
}

namespace {

// Does `act`, then waits for a viewable window at least `minimumHeight` tall that was not on the
// screen before.
std::optional<QRect> newWindowAfter(const std::function<bool()>& act, int minimumHeight)
{
    // Taken before `act` runs, or a menu that opens at once would count as old. Only viewable
    // windows are noted, so a hidden one that is shown again under the same id counts as new.
    QStringList before;
    for (const ScreenDriver::Window& window : ScreenDriver::viewableWindows()) {
        before.append(window.id);
    }
    if (!act()) {
        return std::nullopt;
    }
    std::optional<QRect> appeared;
    // The outcome is read from `appeared`, which stays empty when the five seconds run out.
    runEventLoopUntil(
        [&] {
            for (const ScreenDriver::Window& window : ScreenDriver::viewableWindows()) {
                if (!before.contains(window.id) && window.rect.height() >= minimumHeight) {
                    appeared = window.rect;
                    return true;
                }
            }
            return false;
        },
        5s);
    return appeared;
}

} // namespace

std::optional<QRect> ScreenDriver::clickForNewWindow(const QPoint& point, int button)
{
    // Windows lower than 30 pixels, such as a one-line tooltip, are passed over while waiting for
    // the menu.
    return newWindowAfter([&] { return click(point, button); }, 30);
}

std::optional<QRect> ScreenDriver::hoverForNewWindow(const QPoint& point)
{
    const QPoint away = awayFrom(point);
    // The same approach as in click(), without the button. The limit is lower because a tooltip
    // may be a single line of text.
    return newWindowAfter(
        [&] {
            return xdotool(
                {QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y()),
                 QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousemove"),
                 QStringLiteral("--sync"), QString::number(point.x()), QString::number(point.y())});
        },
        10);
}

bool ScreenDriver::windowShown(const QString& title)
{
    if (MutterScreen::inUse()) {
        return MutterScreen::windowTitles().contains(title);
    }
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
        .contains(QLatin1Char('"') + title + QLatin1Char('"'));
}

QString ScreenDriver::windowOf(const QString& title, qint64 pid)
{
    // By its process as well as its title: a window manager may frame each window in one of its
    // own under the same title (mutter 48's mutter-x11-frames).
    static const QRegularExpression named(QStringLiteral(R"re(^\s+(0x[0-9a-f]+) "([^"]*)")re"));
    const QString tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QString ownPid = QStringLiteral("_NET_WM_PID(CARDINAL) = %1").arg(pid);
    for (const QString& text : tree.split(QLatin1Char('\n'))) {
        const auto match = named.match(text);
        if (match.hasMatch() && match.captured(2) == title &&
            run(QStringLiteral("xprop"),
                {QStringLiteral("-id"), match.captured(1), QStringLiteral("_NET_WM_PID")})
                    .trimmed() == ownPid) {
            return match.captured(1);
        }
    }
    return {};
}

bool ScreenDriver::windowHasIcon(const QString& id)
{
    return !id.isEmpty() &&
           run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_ICON")})
               .startsWith(QStringLiteral("_NET_WM_ICON(CARDINAL) ="));
}

QString ScreenDriver::windowClass(const QString& id)
{
    if (id.isEmpty()) {
        return {};
    }
    const QString line =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_CLASS")});
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

namespace {

// The block of changed rows nearest the top of `area`: a menu hanging from the shell's bar,
// without what changed further down and apart from it (GNOME 48's dash drops an application
// that has just quit a few seconds later).
std::optional<QRect> blockFromTheTop(const QImage& before, const QImage& now, const QRect& area)
{
    if (before.size() != now.size()) {
        return area;
    }
    QRect block;
    for (int y = 0; y < now.height(); ++y) {
        QRect row;
        for (int x = 0; x < now.width(); ++x) {
            if (now.pixel(x, y) != before.pixel(x, y)) {
                row |= QRect(x, y, 1, 1);
            }
        }
        if (row.isNull() && !block.isNull()) {
            break;
        }
        block |= row;
    }
    return block.isNull() ? std::nullopt : std::optional(block.translated(area.topLeft()));
}

} // namespace

std::optional<QRect> ScreenDriver::clickForNewContent(const QPoint& point, int button,
                                                      const QRect& area)
{
    const QImage before = grab(area);
    if (!click(point, button)) {
        return std::nullopt;
    }
    // Shell menus fade and slide in: the rectangle counts once it stays the same.
    std::optional<QRect> appeared;
    runEventLoopUntil(
        [&] {
            const auto previous =
                std::exchange(appeared, blockFromTheTop(before, grab(area), area));
            runEventLoopFor(200ms);
            return appeared && appeared->height() >= 30 && previous == appeared;
        },
        5s);
    return appeared && appeared->height() >= 30 ? appeared : std::nullopt;
}

} // namespace nimbrel::testing
