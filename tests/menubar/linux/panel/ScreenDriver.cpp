#include "ScreenDriver.h"

#include "support/AsyncTesting.h"

#include <chrono>
#include <utility>

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

namespace nimbrel::testing {

namespace {

using namespace std::chrono_literals;

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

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
            windows.append({match.captured(1), match.captured(2),
                            QRect(match.captured(7).toInt(), match.captured(8).toInt(),
                                  match.captured(3).toInt(), match.captured(4).toInt())});
        }
    }
    return windows;
}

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
        if (window.name == name && (!widest || window.rect.width() > widest->rect.width())) {
            widest = window;
        }
    }
    return widest;
}

QImage ScreenDriver::grab(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

std::optional<QRect> ScreenDriver::changedSince(const QImage& before, const QRect& area)
{
    const QImage now = grab(area);
    if (before.size() != now.size()) {
        return area;
    }
    QRect changed;
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) {
            if (now.pixel(x, y) != before.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    if (changed.isEmpty()) {
        return std::nullopt;
    }
    return changed.translated(area.topLeft());
}

bool ScreenDriver::click(const QPoint& point, int button)
{
    // The pointer comes from elsewhere, as a user's does: GTK panels take a click on a widget
    // created under a pointer that has not moved since as no click at all.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint away(point.x() < screen.center().x() ? screen.right() : screen.left(),
                      screen.bottom());
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(away.x()),
                   QString::number(away.y()), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                   QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
                   QString::number(button)});
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

std::optional<QRect> ScreenDriver::clickForNewWindow(const QPoint& point, int button)
{
    QStringList before;
    for (const Window& window : viewableWindows()) {
        before.append(window.id);
    }
    if (!click(point, button)) {
        return std::nullopt;
    }
    std::optional<QRect> appeared;
    runEventLoopUntil(
        [&] {
            for (const Window& window : viewableWindows()) {
                if (!before.contains(window.id) && window.rect.height() >= 30) {
                    appeared = window.rect;
                    return true;
                }
            }
            return false;
        },
        5s);
    return appeared;
}

bool ScreenDriver::windowShown(const QString& title)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
        .contains(QLatin1Char('"') + title + QLatin1Char('"'));
}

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
            const auto previous = std::exchange(appeared, changedSince(before, area));
            runEventLoopUntil([] { return false; }, 200ms);
            return appeared && appeared->height() >= 30 && previous == appeared;
        },
        5s);
    return appeared && appeared->height() >= 30 ? appeared : std::nullopt;
}

} // namespace nimbrel::testing
