// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/linux/TrayIconStatusItem.h"

#include "menubar/AppIcon.h"
#include "menubar/CompactTitle.h"
#include "menubar/MenuBarContent.h"
#include "menubar/MenuLayout.h"
#include "menubar/linux/CompactTitleIcon.h"
#include "menubar/linux/MockTraySlot.h"
#include "support/AsyncTesting.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::settle;
using namespace std::chrono_literals;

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
    // i3bar's slots are 17 to 19 px, by its font.
    for (const int size : {16, 17, 19, 22, 32, 64}) {
        SCOPED_TRACE(size);
        const QImage image = CompactTitleIcon::paint(lines, Qt::red, QSize(size, size));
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
            first.push_back(CompactTitleIcon::paint(painted, Qt::red, QSize(size, size)));
        }
    }
    for (std::size_t i = titles.size() * std::size(sizes); i-- > 0;) {
        EXPECT_EQ(
            CompactTitleIcon::paint(titles[i / 2], Qt::red, QSize(sizes[i % 2], sizes[i % 2])),
            first[i])
            << "title " << i / 2 << " at " << sizes[i % 2] << " px";
    }
    const QImage recoloured = CompactTitleIcon::paint(swapped, Qt::red, QSize(22, 22));
    EXPECT_LT(rowsOf(recoloured, bluish).first, rowsOf(recoloured, greenish).first)
        << "the download line in the upload colour";
}

// Speeds of one pattern are laid out alike, so a glyph stays where it was when only another
// changes: "100K" and "900K" differ in their first glyph only, which lies in the left half.
TEST(CompactTitleIcon, TextsOfOnePatternKeepTheirGlyphsInPlace)
{
    const RunColor green{RunColor::Kind::fixed, MenuBarAppearance::downloadColor};
    for (const int size : {22, 29}) {
        SCOPED_TRACE(size);
        const QImage hundred =
            CompactTitleIcon::paint({{"100K", green}}, Qt::red, QSize(size, size));
        const QImage nineHundred =
            CompactTitleIcon::paint({{"900K", green}}, Qt::red, QSize(size, size));
        const QRect rightHalf(size / 2, 0, size - size / 2, size);
        EXPECT_EQ(hundred.copy(rightHalf), nineHundred.copy(rightHalf));
        EXPECT_NE(hundred, nineHundred);
    }
}

TEST(CompactTitleIcon, OneSpeedGetsTheWholeSlotAndLightTextAPaleOutline)
{
    const auto lines = CompactTitle::lines(title(DisplayMode::singleDirectionManual));
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].text, "2.5M");
    const QImage image = CompactTitleIcon::paint(lines, Qt::red, QSize(22, 22));
    const auto [top, bottom] = rowsOf(image, bluish);
    EXPECT_GE(bottom - top + 1, 9);
    EXPECT_EQ(count(image, 0, 22, greenish), 0);

    EXPECT_EQ(CompactTitleIcon::outlineFor(Qt::white).lightness() < 60, true);
    EXPECT_EQ(CompactTitleIcon::outlineFor(QColor(20, 20, 20)).lightness() > 200, true);
    EXPECT_EQ(CompactTitleIcon::color(MenuBarAppearance::textColor, Qt::white), QColor(Qt::white));
}

// A tray that holds the slot, played by hand.
struct Docked {
    MockTraySlot* slot;
    TrayIconStatusItem item;

    Docked() : Docked(std::make_unique<MockTraySlot>()) {}

private:
    explicit Docked(std::unique_ptr<MockTraySlot> made) : slot(made.get()), item(std::move(made)) {}
};

TEST(TrayIconStatusItem, OpensTheMenuOnAPressAndShowsTheTitleAtTheSlotsSize)
{
    int settings = 0;
    int activities = 0;
    int quits = 0;
    Docked docked;
    TrayIconStatusItem& item = docked.item;
    item.setMenu(MenuBarMenuBuilder::buildMenu([&] { ++settings; }, [&] { ++activities; },
                                               [&] { ++quits; }));
    const auto actions = item.menu()->actions();
    std::vector<std::string> lines;
    for (const QAction* action : actions) {
        lines.push_back(action->isSeparator() ? "---" : action->text().toStdString());
    }
    ASSERT_EQ(lines, nimbrel::testing::expectedMenuLines);
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(actions[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    docked.slot->press(QPoint(40, 5));
    EXPECT_TRUE(item.menu()->isVisible());
    item.menu()->hide();
    actions[3]->trigger();
    // Not inside the menu's own click handling: the action may delete the menu.
    EXPECT_EQ(quits, 0);
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(settings, 0);
    actions[1]->trigger();
    settle();
    EXPECT_EQ(activities, 1);

    // Nothing to show before the tray gives the slot a size.
    item.setTitle(title(DisplayMode::bothDirections), "↓ 1.5 KB/s    ↑ 2.45 MB/s");
    EXPECT_EQ(docked.slot->showCount(), 0);
    docked.slot->resize(QSize(24, 24));
    ASSERT_EQ(docked.slot->showCount(), 1);
    EXPECT_EQ(docked.slot->shown().size(), QSize(24, 24));
    EXPECT_GE(rowsOf(docked.slot->shown(), greenish).first, 0);
    docked.slot->resize(QSize(30, 30));
    EXPECT_EQ(docked.slot->showCount(), 2);
    EXPECT_EQ(docked.slot->shown().size(), QSize(30, 30));
}

// A new title every second, but the compact text changes far less often: only that repaints.
TEST(TrayIconStatusItem, PaintsOnlyWhenThePaintedTextChanges)
{
    Docked docked;
    docked.slot->resize(QSize(22, 22));
    docked.item.setTitle(title(DisplayMode::bothDirections, "1.51 KB/s", "2.45 MB/s"), "");
    EXPECT_EQ(docked.slot->showCount(), 1);
    // "1.5K" and "2.4M" all the same.
    docked.item.setTitle(title(DisplayMode::bothDirections, "1.53 KB/s", "2.47 MB/s"), "");
    EXPECT_EQ(docked.slot->showCount(), 1);
    docked.item.setTitle(title(DisplayMode::bothDirections, "1.63 KB/s", "2.47 MB/s"), "");
    EXPECT_EQ(docked.slot->showCount(), 2);

    // A new graph behind the same text is painted with the title that follows it.
    const IconGraph graph{{{NetworkDirection::download, {IconGraph::steps}}}};
    docked.item.setIconGraph(graph);
    EXPECT_EQ(docked.slot->showCount(), 2);
    docked.item.setTitle(title(DisplayMode::bothDirections, "1.63 KB/s", "2.47 MB/s"), "");
    EXPECT_EQ(docked.slot->showCount(), 3);
    const auto lines =
        CompactTitle::lines(title(DisplayMode::bothDirections, "1.63 KB/s", "2.47 MB/s"));
    EXPECT_EQ(docked.slot->shown(),
              CompactTitleIcon::paint(lines, QGuiApplication::palette().color(QPalette::WindowText),
                                      QSize(22, 22), graph));
    docked.item.setTitle(title(DisplayMode::bothDirections, "1.63 KB/s", "2.47 MB/s"), "");
    EXPECT_EQ(docked.slot->showCount(), 3);
}

// Behind the lines, each second rises from the foot of the icon as high as its share of the
// largest, faintly in its direction's colour; a gap and a quiet second leave the icon clear.
TEST(CompactTitleIcon, TheGraphRisesFaintlyBehindTheLines)
{
    const IconGraph graph{
        {{NetworkDirection::download, {IconGraph::steps, std::nullopt, IconGraph::steps / 2, 0}}}};
    const QImage image = CompactTitleIcon::paint({}, Qt::red, QSize(16, 16), graph);
    const auto at = [&](int x, int y) {
        return image.pixelColor(x, y);
    };
    // Four columns of pixels a second.
    for (int x : {0, 3}) {
        EXPECT_TRUE(greenish(at(x, 0)) && at(x, 0).alpha() < 128) << x;
        EXPECT_EQ(at(x, 0), at(x, 15));
    }
    for (int x : {4, 7, 12, 15}) {
        EXPECT_EQ(at(x, 15).alpha(), 0) << x;
    }
    EXPECT_EQ(at(8, 7).alpha(), 0);
    EXPECT_GT(at(8, 8).alpha(), 0);
    EXPECT_EQ(at(8, 15), at(0, 15));

    // The digits stay on top of it.
    const auto lines = CompactTitle::lines(title(DisplayMode::singleDirectionManual));
    const QImage plain = CompactTitleIcon::paint(lines, Qt::red, QSize(22, 22));
    const QImage withGraph = CompactTitleIcon::paint(lines, Qt::red, QSize(22, 22), graph);
    EXPECT_NE(plain, withGraph);
    int opaque = 0;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 22; ++x) {
            if (plain.pixelColor(x, y).alpha() == 255) {
                ++opaque;
                EXPECT_EQ(withGraph.pixel(x, y), plain.pixel(x, y)) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(opaque, 20);
}

// "The icon only" shows the logo in place of the speed, and going back paints the speed again.
TEST(TrayIconStatusItem, ShowsTheLogoWhenAskedForTheIconOnly)
{
    Docked docked;
    docked.slot->resize(QSize(22, 22));
    docked.item.setTitle(title(DisplayMode::bothDirections), "");
    const QImage speed = docked.slot->shown();
    docked.item.setPresentation(PanelPresentation::iconOnly);
    EXPECT_EQ(docked.slot->shown(),
              AppIcon::image().scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const int shown = docked.slot->showCount();
    docked.item.setTitle(title(DisplayMode::bothDirections, "9.5 KB/s"), "");
    EXPECT_EQ(docked.slot->showCount(), shown) << "no repaint for a speed that is not shown";
    docked.item.setPresentation(PanelPresentation::speedInIcon);
    EXPECT_NE(docked.slot->shown(), speed) << "the newest speed";
    EXPECT_GE(rowsOf(docked.slot->shown(), greenish).first, 0);
}

// The full title shows once the pointer has rested on the slot, follows each new title while it
// is read, and goes when the pointer leaves or presses.
TEST(TrayIconStatusItem, ShowsTheToolTipWhileThePointerRestsOnTheSlot)
{
    Docked docked;
    docked.item.setMenu(MenuBarMenuBuilder::buildMenu([] {}, [] {}, [] {}));
    docked.item.setToolTip("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring eth0");
    docked.slot->hover(QPoint(100, 10));
    ASSERT_TRUE(runEventLoopUntil([] { return QToolTip::isVisible(); }, 5s));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring eth0"));
    docked.item.setToolTip("↓ 3 KB/s    ↑ 2.45 MB/s\nMeasuring eth0");
    EXPECT_EQ(QToolTip::text(), QStringLiteral("↓ 3 KB/s    ↑ 2.45 MB/s\nMeasuring eth0"));
    docked.slot->leave();
    EXPECT_TRUE(runEventLoopUntil([] { return !QToolTip::isVisible(); }, 5s));

    docked.slot->hover(QPoint(100, 10));
    ASSERT_TRUE(runEventLoopUntil([] { return QToolTip::isVisible(); }, 5s));
    docked.slot->press(QPoint(100, 10));
    EXPECT_TRUE(runEventLoopUntil([] { return !QToolTip::isVisible(); }, 5s));
    EXPECT_TRUE(docked.item.menu()->isVisible());
    docked.item.menu()->hide();
}

// Quit from the tray's menu ends the program, which deletes the item and its menu: that must not
// happen while the menu is still handling the click (it did, and the heap was corrupted).
TEST(TrayIconStatusItem, AnActionMayDeleteTheItemWhoseMenuRanIt)
{
    auto item = std::make_unique<TrayIconStatusItem>(std::make_unique<MockTraySlot>());
    int quits = 0;
    item->setMenu(MenuBarMenuBuilder::buildMenu([] {}, [] {},
                                                [&] {
                                                    ++quits;
                                                    item.reset();
                                                }));
    QMenu* menu = item->menu();
    menu->popup(QPoint(10, 10));
    QAction* quit = menu->actions().at(3);
    // Chosen as the menu chooses it, by the key that takes the highlighted entry (Qt 6.8's menus
    // take a click only after pointer motions that the offscreen platform does not make).
    menu->setActiveAction(quit);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(quits, 0);
    EXPECT_NE(item, nullptr);
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(item, nullptr);
}

} // namespace
