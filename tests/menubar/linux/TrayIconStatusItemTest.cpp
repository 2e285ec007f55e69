#include "menubar/linux/TrayIconStatusItem.h"

#include "menubar/MenuBarContent.h"
#include "menubar/linux/TitleImage.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace nimbrel;

namespace {

std::vector<TitleRun> title(DisplayMode mode)
{
    return MenuBarRenderer::render(MenuBarContent{
        mode, BothDirectionsStyle::separateSpeeds, SingleDirectionArrowStyle::withArrow, "1.5 KB/s",
        "2.45 MB/s", NetworkDirection::download, NetworkDirection::upload, true});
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

bool reddish(QColor c)
{
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

TEST(TitleImage, EachDirectionGetsALineInItsColour)
{
    const auto both = title(DisplayMode::bothDirections);
    ASSERT_EQ(TitleImage::lines(both).size(), 2U);
    ASSERT_EQ(TitleImage::lines(title(DisplayMode::singleDirectionManual)).size(), 1U);

    const QImage image = TitleImage::paint(both, Qt::red);
    const QImage single = TitleImage::paint(title(DisplayMode::singleDirectionManual), Qt::red);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.height(), 2 * single.height() - 1);
    const int middle = image.height() / 2;
    // Download arrow above in green, upload arrow below in blue, speeds in the text colour.
    EXPECT_GT(count(image, 0, middle, greenish), 0);
    EXPECT_EQ(count(image, 0, middle, bluish), 0);
    EXPECT_GT(count(image, middle, image.height(), bluish), 0);
    EXPECT_EQ(count(image, middle, image.height(), greenish), 0);
    EXPECT_GT(count(image, 0, middle, reddish), 0);
    EXPECT_GT(count(image, middle, image.height(), reddish), 0);
}

TEST(TitleImage, FontsAndColoursFollowTheDescriptions)
{
    const QFont semibold = TitleImage::font(MenuBarAppearance::arrowFont);
    EXPECT_DOUBLE_EQ(semibold.pointSizeF(), 11.5);
    EXPECT_EQ(semibold.weight(), QFont::DemiBold);
    EXPECT_EQ(TitleImage::font(MenuBarAppearance::speedFont).weight(), QFont::Medium);
    EXPECT_EQ(TitleImage::color(RunColor{RunColor::Kind::fixed, MenuBarAppearance::downloadColor},
                                Qt::white),
              QColor(48, 184, 107));
    EXPECT_EQ(TitleImage::color(MenuBarAppearance::textColor, Qt::white), QColor(Qt::white));
}

TEST(TrayIconStatusItem, ShowsTheMenuTheIconAndTheToolTip)
{
    int settings = 0;
    int quits = 0;
    TrayIconStatusItem item;
    item.setMenu(MenuBarMenuBuilder::buildMenu([&] { ++settings; }, [&] { ++quits; }));
    const auto actions = item.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Settings..."));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Quit Nimbrel"));
    EXPECT_EQ(actions[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(item.trayIcon().contextMenu(), item.menu());
    actions[2]->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(settings, 0);

    EXPECT_TRUE(item.trayIcon().icon().isNull());
    item.setTitle(title(DisplayMode::bothDirections), "↓ 1.5 KB/s    ↑ 2.45 MB/s");
    EXPECT_FALSE(item.trayIcon().icon().isNull());
    item.setToolTip("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring eth0");
    EXPECT_EQ(item.trayIcon().toolTip(),
              QStringLiteral("↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring eth0"));
}

} // namespace
