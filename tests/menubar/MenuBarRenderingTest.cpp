// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/MenuBarContent.h"
#include "menubar/MenuBarRenderer.h"
#include "menubar/PanelTitle.h"

#include <unordered_set>

#include <gtest/gtest.h>

using namespace nimbrel;
using D = NetworkDirection;

namespace {

// Checks the way from a measured speed to the title on the panel. MenuBarContentBuilder turns
// preferences, network path and measurement into a MenuBarContent, MenuBarRenderer turns that into
// coloured runs or plain text, and PanelTitle joins the runs into fewer ones, each named by the
// role of its colour. The builder is fed with measurement(), while the renderer and PanelTitle
// start from content() with ready-made texts, so a failure points to one stage. The plain text is
// the yardstick that the painted and the joined runs must match.
SpeedMeasurement measurement(double download, double upload)
{
    return SpeedMeasurement(NetworkSpeed(download), NetworkSpeed(upload), 1.0, 1, std::nullopt);
}

// The two speed texts differ and the default directions are opposed, so a title tells which speed
// was picked and by which direction. With singleDirectionAutomatic and the defaults, "2.45 MB/s"
// can only come from the dominant direction, as the manual one would give "1.5 KB/s".
MenuBarContent content(DisplayMode mode, BothDirectionsStyle both, SingleDirectionArrowStyle single,
                       D dominant = D::upload, D manual = D::download)
{
    // The values go in by position. The last three have defaults, which the rows without speed
    // texts in PlainTitles rely on.
    return MenuBarContent{mode, both, single, "1.5 KB/s", "2.45 MB/s", dominant, manual, true};
}

} // namespace

TEST(MenuBarContentBuilder, TextsFollowThePathAndTheMeasurement)
{
    const AppPreferences preferences;
    struct Case {
        const char* name;
        NetworkPathState path;
        std::optional<SpeedMeasurement> measurement;
        const char* download;
        const char* upload;
        bool connected;
    };
    // Speeds are in bytes per second and shown in decimal units: 1500 / 1000 gives "1.5 KB/s" and
    // 2,450,000 / 1,000,000 gives "2.45 MB/s". The two rows without a usable path pass 5e6, so a
    // leftover speed that got through would not read "0 KB/s".
    const Case cases[] = {
        {"connected, no measurement yet", NetworkPathState::satisfiedWiFi(), std::nullopt, "0 KB/s",
         "0 KB/s", true},
        {"measurement ignored without a path", NetworkPathState::unsatisfied(), measurement(5e6, 0),
         "0 KB/s", "0 KB/s", false},
        {"needs a connection", NetworkPathState::requiresConnection(), measurement(5e6, 0),
         "0 KB/s", "0 KB/s", false},
        {"measured", NetworkPathState::satisfiedWiFi(), measurement(1500, 2'450'000), "1.5 KB/s",
         "2.45 MB/s", true},
    };
    for (const Case& c : cases) {
        const auto built =
            MenuBarContentBuilder::build(preferences, c.path, c.measurement, D::download);
        EXPECT_EQ(built.downloadSpeedText, c.download) << c.name;
        EXPECT_EQ(built.uploadSpeedText, c.upload) << c.name;
        EXPECT_EQ(built.isConnected, c.connected) << c.name;
    }

    // The reference for the comparisons below. Each of them changes at most one input, so the
    // result shows whether that input belongs to the content.
    const auto a = MenuBarContentBuilder::build(preferences, NetworkPathState::satisfiedWiFi(),
                                                std::nullopt, D::download);
    EXPECT_EQ(a, MenuBarContentBuilder::build(preferences, NetworkPathState::satisfiedWiFi(),
                                              std::nullopt, D::download));
    // The directions count in the comparison even while both speeds read "0 KB/s": another
    // dominant or manual direction must make the contents unequal.
    EXPECT_NE(a, MenuBarContentBuilder::build(preferences, NetworkPathState::satisfiedWiFi(),
                                              std::nullopt, D::upload));
    AppPreferences manualUpload;
    manualUpload.manualDirection = D::upload;
    EXPECT_NE(a, MenuBarContentBuilder::build(manualUpload, NetworkPathState::satisfiedWiFi(),
                                              std::nullopt, D::download));
    AppPreferences launching;
    // A preference that has no part in the title must leave the contents equal.
    launching.launchAtLogin = true;
    EXPECT_EQ(a, MenuBarContentBuilder::build(launching, NetworkPathState::satisfiedWiFi(),
                                              std::nullopt, D::download));
    // Equal contents must also hash alike, or the set could keep both copies.
    EXPECT_EQ(std::unordered_set<MenuBarContent>({a, a}).size(), 1u);
}

TEST(MenuBarRenderer, PlainTitles)
{
    using M = DisplayMode;
    using B = BothDirectionsStyle;
    using S = SingleDirectionArrowStyle;
    struct Case {
        MenuBarContent content;
        const char* plain;
    };
    // The style that does not belong to the mode is ignored: with bothDirections, withoutArrows
    // still gives arrows, and with a single direction, combinedArrows changes nothing. In
    // bothDirections, combinedArrows shows one speed, that of the dominant direction: upload gives
    // "↓ ↑ 2.45 MB/s", download "↓ ↑ 1.5 KB/s". In manual mode the manual direction wins over an
    // opposite dominant one. Absent texts read "0 KB/s".
    const Case cases[] = {
        {content(M::bothDirections, B::separateSpeeds, S::withArrow), "↓ 1.5 KB/s    ↑ 2.45 MB/s"},
        {content(M::bothDirections, B::combinedArrows, S::withArrow), "↓ ↑ 2.45 MB/s"},
        {content(M::bothDirections, B::combinedArrows, S::withArrow, D::download), "↓ ↑ 1.5 KB/s"},
        {content(M::bothDirections, B::withoutArrows, S::withArrow), "DL 1.5 KB/s    UL 2.45 MB/s"},
        {content(M::bothDirections, B::separateSpeeds, S::withoutArrows),
         "↓ 1.5 KB/s    ↑ 2.45 MB/s"},
        {content(M::singleDirectionManual, B::separateSpeeds, S::withArrow, D::download, D::upload),
         "↑ 2.45 MB/s"},
        {content(M::singleDirectionManual, B::separateSpeeds, S::withoutArrows, D::upload,
                 D::download),
         "1.5 KB/s"},
        {content(M::singleDirectionAutomatic, B::separateSpeeds, S::withArrow, D::upload),
         "↑ 2.45 MB/s"},
        {content(M::singleDirectionAutomatic, B::combinedArrows, S::withoutArrows, D::download,
                 D::upload),
         "1.5 KB/s"},
        {MenuBarContent{M::bothDirections, B::separateSpeeds, S::withArrow, std::nullopt,
                        std::nullopt},
         "↓ 0 KB/s    ↑ 0 KB/s"},
        {MenuBarContent{M::singleDirectionAutomatic, B::separateSpeeds, S::withoutArrows,
                        std::nullopt, std::nullopt},
         "0 KB/s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuBarRenderer::renderPlainText(c.content), c.plain);
        // The painted runs say the same characters.
        std::string painted;
        // The runs are joined with nothing between them, so the spaces of the title must be part
        // of the runs.
        for (const TitleRun& run : MenuBarRenderer::render(c.content)) {
            painted += run.text;
        }
        EXPECT_EQ(painted, c.plain);
    }
}

// The title "DL 1.5 KB/s    UL 2.45 MB/s" is cut into seven runs: 0 is the download marker, 1 and
// 2 hold " 1.5 KB/s", 3 is the gap, 4 the upload marker, 5 and 6 hold " 2.45 MB/s".
TEST(MenuBarRenderer, RunsCarryTheirFontsAndColours)
{
    const auto runs = MenuBarRenderer::render(content(DisplayMode::bothDirections,
                                                      BothDirectionsStyle::withoutArrows,
                                                      SingleDirectionArrowStyle::withArrow));
    // Another count must end the test here, since the checks below index up to 6.
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0],
              (TitleRun{TitleRun::Kind::marker, "DL", MenuBarAppearance::labelFont,
                        RunColor{RunColor::Kind::fixed, MenuBarAppearance::downloadColor}}));
    EXPECT_EQ(runs[4].text, "UL");
    EXPECT_EQ(runs[4].color.rgb, MenuBarAppearance::uploadColor);
    for (const std::size_t text : {1u, 2u, 3u, 5u, 6u}) {
        EXPECT_EQ(runs[text].kind, TitleRun::Kind::text);
        EXPECT_EQ(runs[text].font, MenuBarAppearance::speedFont);
        EXPECT_EQ(runs[text].color, MenuBarAppearance::textColor);
    }
    EXPECT_EQ(runs[3].text, "    ");

    // The dominant direction picks the speed, not the colours: with download dominant, the upload
    // arrow in run 2 keeps the upload colour.
    const auto combined = MenuBarRenderer::render(
        content(DisplayMode::bothDirections, BothDirectionsStyle::combinedArrows,
                SingleDirectionArrowStyle::withArrow, D::download));
    EXPECT_EQ(combined[0].font, MenuBarAppearance::arrowFont);
    EXPECT_EQ(combined[2].color.rgb, MenuBarAppearance::uploadColor)
        << "both arrows in their colours";
}

// For a panel widget of the desktop's own: neighbours of one colour join, and each run names the
// role of its colour.
TEST(PanelTitle, RunsJoinByColourRole)
{
    using R = PanelTitle::ColorRole;
    using Runs = std::vector<PanelTitle::Run>;
    // In the first case the renderer's seven runs become four: the three text runs between the
    // markers join, and so do the two after "UL". In the second, the space between the arrows
    // stays a run of its own, because its neighbours have other roles.
    const struct {
        MenuBarContent content;
        Runs runs;
    } cases[] = {
        {content(DisplayMode::bothDirections, BothDirectionsStyle::withoutArrows,
                 SingleDirectionArrowStyle::withArrow),
         Runs{{"DL", R::download},
              {" 1.5 KB/s    ", R::text},
              {"UL", R::upload},
              {" 2.45 MB/s", R::text}}},
        {content(DisplayMode::bothDirections, BothDirectionsStyle::combinedArrows,
                 SingleDirectionArrowStyle::withArrow),
         Runs{{"↓", R::download}, {" ", R::text}, {"↑", R::upload}, {" 2.45 MB/s", R::text}}},
        {content(DisplayMode::singleDirectionManual, BothDirectionsStyle::separateSpeeds,
                 SingleDirectionArrowStyle::withoutArrows, D::upload, D::download),
         Runs{{"1.5 KB/s", R::text}}},
    };
    for (const auto& c : cases) {
        const PanelTitle title = PanelTitle::of(MenuBarRenderer::render(c.content));
        EXPECT_EQ(title.runs, c.runs) << MenuBarRenderer::renderPlainText(c.content);
        // Joining must neither lose nor add a character.
        EXPECT_EQ(title.text, MenuBarRenderer::renderPlainText(c.content));
    }
    // These strings go out on the bus with each run, so a widget that picks its colours by them
    // depends on the spelling.
    EXPECT_EQ(PanelTitle::roleName(R::download), "download");
    EXPECT_EQ(PanelTitle::roleName(R::upload), "upload");
    EXPECT_EQ(PanelTitle::roleName(R::text), "text");
}
