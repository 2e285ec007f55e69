// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/linux/TrayIconStatusItem.h"

#include "menubar/CompactTitle.h"
#include "menubar/MenuBarContent.h"
#include "menubar/MenuLayout.h"
#include "menubar/linux/CompactTitleIcon.h"
#include "support/AsyncTesting.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::settle;

namespace {

std::vector<TitleRun> title(DisplayMode mode, const std::string& download = "1.5 KB/s",
                            const std::string& upload = "2.45 MB/s")
{
    return MenuBarRenderer::render(MenuBarContent{
        mode, BothDirectionsStyle::separateSpeeds, SingleDirectionArrowStyle::withArrow, download,
        upload, NetworkDirection::download, NetworkDirection::upload, true});
}

// Counts the pixels in rows [top, bottom) that `matches` accepts.
int count(const QImage& image, int top, int bottom, const std::function<bool(QColor)>& matches)
{
    int found = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            found += pixel.alpha() > 160 && matches(pixel);
        }
    }
    return found;
}

bool greenish(QColor c)
{
    return c.green() > c.red() + 60 && c.green() > c.blue() + 30;
}

bool bluish(QColor c)
{
    return c.blue() > c.red() + 80 && c.blue() > c.green() + 40;
}

// The rows in which pixels of the colour `matches` accepts appear: [first, last].
std::pair<int, int> rowsOf(const QImage& image, const std::function<bool(QColor)>& matches)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (count(image, y, y + 1, matches) > 0) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return {first, last};
}

bool dark(QColor c)
{
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

// In a square tray slot: each direction on a line of its own, in its colour, tall enough to read
// (at least 9 px of glyph at 22 px), outlined so it reads on light and dark trays, at any size.
TEST(CompactTitleIcon, EachDirectionFillsItsLineAtEverySlotSize)
{
    const auto lines = CompactTitle::lines(title(DisplayMode::bothDirections));
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].text, "1.5K");
    EXPECT_EQ(lines[1].text, "2.5M");
    for (const int size : {16, 22, 32, 64}) {
        SCOPED_TRACE(size);
        const QImage image = CompactTitleIcon::paint(lines, Qt::red, size);
        const auto [greenTop, greenBottom] = rowsOf(image, greenish);
        const auto [blueTop, blueBottom] = rowsOf(image, bluish);
        ASSERT_GE(greenTop, 0);
        ASSERT_GE(blueTop, 0);
        EXPECT_LT(greenBottom, blueTop) << "download above upload";
        EXPECT_GE(greenBottom - greenTop + 1, size * 9 / 22) << "download too small";
        EXPECT_GE(blueBottom - blueTop + 1, size * 9 / 22) << "upload too small";
        EXPECT_GT(count(image, 0, size, dark), size) << "no outline";
        // No glyph cut at the slot's top or bottom edge (the outline may touch it).
        const auto filled = [](QColor c) {
            return greenish(c) || bluish(c);
        };
        EXPECT_EQ(count(image, 0, 1, filled) + count(image, size - 1, size, filled), 0);
        if (!qEnvironmentVariableIsEmpty("NIMBREL_TRAY_ICON_SAMPLES")) {
            image.save(QStringLiteral("%1/tray-%2.png")
                           .arg(qEnvironmentVariable("NIMBREL_TRAY_ICON_SAMPLES"))
                           .arg(size));
        }
    }
}

// The glyphs are kept once filled: whatever was drawn before, each title comes out as it did
// the first time, and a glyph kept in one colour or size is not drawn in another.
TEST(CompactTitleIcon, KeptGlyphsDrawEveryTitleAsItWasFirstDrawn)
{
    const auto lines = CompactTitle::lines(title(DisplayMode::bothDirections));
    ASSERT_EQ(lines.size(), 2U);
    auto swapped = lines;
    std::swap(swapped[0].color, swapped[1].color);
    auto other = lines;
    other[0].text = "980K";
    other[1].text = "12M";
    const std::vector<std::vector<CompactLine>> titles = {lines, swapped, other};
    const int sizes[] = {22, 29};
    std::vector<QImage> first;
    for (const auto& painted : titles) {
        for (const int size : sizes) {
            first.push_back(CompactTitleIcon::paint(painted, Qt::red, size));
        }
    }
    for (std::size_t i = titles.size() * std::size(sizes); i-- > 0;) {
        EXPECT_EQ(CompactTitleIcon::paint(titles[i / 2], Qt::red, sizes[i % 2]), first[i])
            << "title " << i / 2 << " at " << sizes[i % 2] << " px";
    }
    const QImage recoloured = CompactTitleIcon::paint(swapped, Qt::red, 22);
    EXPECT_LT(rowsOf(recoloured, bluish).first, rowsOf(recoloured, greenish).first)
        << "the download line in the upload colour";
}

TEST(CompactTitleIcon, OneSpeedGetsTheWholeSlotAndLightTextAPaleOutline)
{
    const auto lines = CompactTitle::lines(title(DisplayMode::singleDirectionManual));
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].text, "2.5M");
    const QImage image = CompactTitleIcon::paint(lines, Qt::red, 22);
    const auto [top, bottom] = rowsOf(image, bluish);
    EXPECT_GE(bottom - top + 1, 9);
    EXPECT_EQ(count(image, 0, 22, greenish), 0);

    EXPECT_EQ(CompactTitleIcon::outlineFor(Qt::white).lightness() < 60, true);
    EXPECT_EQ(CompactTitleIcon::outlineFor(QColor(20, 20, 20)).lightness() > 200, true);
    EXPECT_EQ(CompactTitleIcon::color(MenuBarAppearance::textColor, Qt::white), QColor(Qt::white));
}

TEST(TrayIconStatusItem, ShowsTheMenuTheIconAndTheToolTip)
{
    int settings = 0;
    int quits = 0;
    TrayIconStatusItem item;
    item.setMenu(MenuBarMenuBuilder::buildMenu([&] { ++settings; }, [&] { ++quits; }));
    const auto actions = item.menu()->actions();
    std::vector<std::string> lines;
    for (const QAction* action : actions) {
        lines.push_back(action->isSeparator() ? "---" : action->text().toStdString());
    }
    ASSERT_EQ(lines, nimbrel::testing::expectedMenuLines);
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(actions[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(item.trayIcon().contextMenu(), item.menu());
    actions[2]->trigger();
    // Not inside the menu's own click handling: the action may delete the menu.
    EXPECT_EQ(quits, 0);
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(settings, 0);

    EXPECT_TRUE(item.trayIcon().icon().isNull());
    item.setTitle(title(DisplayMode::bothDirections), "↓ 1.5 KB/s    ↑ 2.45 MB/s");
    EXPECT_FALSE(item.trayIcon().icon().isNull());
    EXPECT_FALSE(item.trayIcon().icon().pixmap(22, 22).isNull());
    item.setToolTip("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring eth0");
    EXPECT_EQ(item.trayIcon().toolTip(),
              QStringLiteral("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring eth0"));
}

// A new title every second, but the compact text changes far less often: only that repaints.
TEST(TrayIconStatusItem, PaintsOnlyWhenThePaintedTextChanges)
{
    TrayIconStatusItem item;
    item.setTitle(title(DisplayMode::bothDirections, "1.51 KB/s", "2.45 MB/s"), "");
    const qint64 painted = item.trayIcon().icon().cacheKey();
    // "1.5K" and "2.4M" all the same.
    item.setTitle(title(DisplayMode::bothDirections, "1.53 KB/s", "2.47 MB/s"), "");
    EXPECT_EQ(item.trayIcon().icon().cacheKey(), painted);
    item.setTitle(title(DisplayMode::bothDirections, "1.63 KB/s", "2.47 MB/s"), "");
    EXPECT_NE(item.trayIcon().icon().cacheKey(), painted);
}

// Quit from the tray's menu ends the program, which deletes the item and its menu: that must not
// happen while the menu is still handling the click (it did, and the heap was corrupted).
TEST(TrayIconStatusItem, AnActionMayDeleteTheItemWhoseMenuRanIt)
{
    auto item = std::make_unique<TrayIconStatusItem>();
    int quits = 0;
    item->setMenu(MenuBarMenuBuilder::buildMenu([] {},
                                                [&] {
                                                    ++quits;
                                                    item.reset();
                                                }));
    QMenu* menu = item->menu();
    menu->popup(QPoint(10, 10));
    QAction* quit = menu->actions().at(2);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());
    EXPECT_EQ(quits, 0);
    EXPECT_NE(item, nullptr);
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(item, nullptr);
}

} // namespace
