// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/MenuBarManager.h"

#include "FakeStatusItem.h"
#include "MenuLayout.h"
#include "support/ScriptedPanelState.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::expectedMenuLines;
using nimbrel::testing::FakeStatusItem;
using nimbrel::testing::menuLines;
using nimbrel::testing::ScriptedPanelState;

namespace {

class MenuBarManagerTest : public ::testing::Test {
protected:
    // The title as plain text, without the padding that keeps a label's width.
    static AppPreferences unpadded()
    {
        AppPreferences preferences;
        preferences.steadyPanelWidth = false;
        return preferences;
    }

    std::shared_ptr<ScriptedPanelState> coordinator = std::make_shared<ScriptedPanelState>();
    std::shared_ptr<FakeStatusItem::Log> log = std::make_shared<FakeStatusItem::Log>();
    MenuBarManager manager{coordinator, [this] {
                               return std::make_unique<FakeStatusItem>(log);
                           }};
};

} // namespace

TEST_F(MenuBarManagerTest, DrawsAtStartAndOnlyWhenTheContentChanges)
{
    PanelState idle;
    idle.preferences = unpadded();
    coordinator->publish(idle);
    manager.updateContent();
    EXPECT_EQ(log->created, 0) << "nothing before start";
    manager.start();
    manager.start();
    EXPECT_EQ(log->created, 1);
    EXPECT_EQ(manager.renderCount(), 1);
    EXPECT_EQ(log->plainText, "↓ 0 KB/s    ↑ 0 KB/s");
    EXPECT_EQ(log->guide, "↓ 888.88 MB/s    ↑ 888.88 MB/s");

    // Each published state is drawn at once, without waiting for the event loop.
    coordinator->publish(ScriptedPanelState::measuring(2'450'000, 1500, 1, unpadded()));
    EXPECT_EQ(log->plainText, "↓ 2.45 MB/s    ↑ 1.5 KB/s");
    EXPECT_EQ(log->toolTip, "↓ 2.45 MB/s    ↑ 1.5 KB/s\nMeasuring en0");
    const auto drawn = manager.renderCount();
    coordinator->publish(
        ScriptedPanelState::measuring(2'450'000, 1500, 2, unpadded())); // the same texts
    EXPECT_EQ(manager.renderCount(), drawn);

    PanelState launching = ScriptedPanelState::measuring(2'450'000, 1500, 3, unpadded());
    launching.preferences.launchAtLogin = true;
    coordinator->publish(launching);
    EXPECT_EQ(manager.renderCount(), drawn) << "launch at login is not part of the title";

    // In manual mode the dominant direction is still part of the content: a redraw with the
    // same text.
    PanelState manual = launching;
    manual.preferences.displayMode = DisplayMode::singleDirectionManual;
    coordinator->publish(manual);
    const auto afterMode = manager.renderCount();
    EXPECT_EQ(log->plainText, "↓ 2.45 MB/s");
    manual.dominantDirection = NetworkDirection::upload;
    coordinator->publish(manual);
    EXPECT_EQ(manager.renderCount(), afterMode + 1);
    EXPECT_EQ(log->plainText, "↓ 2.45 MB/s");
    EXPECT_EQ(log->guide, "↓ 888.88 MB/s") << "the guide is as wide as the mode's title";

    // In bits the title, the tooltip and the guide change unit; 2 450 000 B/s is 19.6 Mb/s.
    PanelState inBits = manual;
    inBits.preferences.speedUnit = DataUnit::bits;
    coordinator->publish(inBits);
    EXPECT_EQ(log->plainText, "↓ 19.6 Mb/s");
    EXPECT_EQ(log->toolTip, "↓ 19.6 Mb/s\nMeasuring en0");
    EXPECT_EQ(log->guide, "↓ 888.88 Mb/s");
}

// The usage is the tooltip's last line; it is sent again when its text changes, also while the
// title stays as it is, and not for bytes too few to change it.
TEST_F(MenuBarManagerTest, TheTooltipEndsWithTheUsageAndFollowsItAlone)
{
    manager.start();
    PanelState state = ScriptedPanelState::measuring(2'450'000, 1500, 1, unpadded());
    state.usage = UsageSummary{{1'000'000'000, 240'000'000}, {30'000'000'000, 5'400'000'000}};
    coordinator->publish(state);
    EXPECT_EQ(log->toolTip, "↓ 2.45 MB/s    ↑ 1.5 KB/s\nMeasuring en0\nToday: 1.24 GB · This "
                            "month: 35.4 GB");
    const auto drawn = manager.renderCount();
    const auto told = log->toolTips;

    state.usage->today.downloadBytes += 1'000;
    state.usage->thisMonth.downloadBytes += 1'000;
    coordinator->publish(state);
    EXPECT_EQ(log->toolTips, told) << "the same text is not sent again";

    state.usage->today.downloadBytes += 10'000'000;
    coordinator->publish(state);
    EXPECT_EQ(log->toolTip, "↓ 2.45 MB/s    ↑ 1.5 KB/s\nMeasuring en0\nToday: 1.25 GB · This "
                            "month: 35.4 GB");
    EXPECT_EQ(log->toolTips, told + 1);
    EXPECT_EQ(manager.renderCount(), drawn) << "the title is not drawn again for it";
}

// The label is padded to the widest speed with figure spaces, so that panels which ignore the
// guide keep the item in place; the tooltip is not. The presentation is passed on once per change.
TEST_F(MenuBarManagerTest, PadsTheLabelAndPassesOnThePresentation)
{
    manager.start();
    EXPECT_EQ(log->presentations, 1);
    EXPECT_EQ(log->presentation, PanelPresentation::automatic);
    coordinator->publish(ScriptedPanelState::measuring(2'450'000, 1500, 1));
    const std::string figure = "\u2007";
    EXPECT_EQ(log->plainText,
              "↓ " + figure + figure + "2.45 MB/s    ↑ " + figure + figure + figure + "1.5 KB/s");
    EXPECT_EQ(log->toolTip, "↓ 2.45 MB/s    ↑ 1.5 KB/s\nMeasuring en0");

    // Turned off, the same content is drawn again, without the padding.
    const auto drawn = manager.renderCount();
    coordinator->publish(ScriptedPanelState::measuring(2'450'000, 1500, 2, unpadded()));
    EXPECT_EQ(manager.renderCount(), drawn + 1);
    EXPECT_EQ(log->plainText, "↓ 2.45 MB/s    ↑ 1.5 KB/s");

    AppPreferences inIcon = unpadded();
    inIcon.panelPresentation = PanelPresentation::speedInIcon;
    coordinator->publish(ScriptedPanelState::measuring(2'450'000, 1500, 3, inIcon));
    coordinator->publish(ScriptedPanelState::measuring(3'000'000, 1500, 4, inIcon));
    EXPECT_EQ(log->presentations, 2);
    EXPECT_EQ(log->presentation, PanelPresentation::speedInIcon);

    // A new item after a restart is told again.
    manager.stop();
    manager.start();
    EXPECT_EQ(log->presentations, 3);
}

// With the preference, the last seconds go to the item before each title, and a new second whose
// title reads the same still sends it, for the graph behind it; without, nothing more is sent.
TEST_F(MenuBarManagerTest, TheIconGraphGoesWithTheTitleWhenChosen)
{
    AppPreferences withGraph = unpadded();
    withGraph.speedGraphInIcon = true;
    manager.start();
    coordinator->publish(ScriptedPanelState::measuring(1000, 0, 1, unpadded()));
    coordinator->publish(ScriptedPanelState::measuring(1000, 0, 2, unpadded()));
    EXPECT_EQ(log->graphs, 0);
    const int titles = log->titles;

    coordinator->publish(ScriptedPanelState::measuring(1000, 0, 3, withGraph));
    ASSERT_EQ(log->graphs, 1);
    ASSERT_EQ(log->graph.series.size(), 2u);
    EXPECT_EQ(log->graph.series[0].heights.back(), IconGraph::steps);
    EXPECT_EQ(log->titles, titles + 1);
    // The same title, but one more second of the graph.
    coordinator->publish(ScriptedPanelState::measuring(1000, 0, 4, withGraph));
    EXPECT_EQ(log->graphs, 2);
    EXPECT_EQ(log->titles, titles + 2);

    coordinator->publish(ScriptedPanelState::measuring(1000, 0, 5, unpadded()));
    EXPECT_TRUE(log->graph.empty()) << "turned off, the graph is taken away";
    coordinator->publish(ScriptedPanelState::measuring(1000, 0, 6, unpadded()));
    EXPECT_EQ(log->graphs, 3);
    EXPECT_EQ(log->titles, titles + 3);
}

TEST_F(MenuBarManagerTest, StopRemovesTheItemAndForgetsWhatWasDrawn)
{
    manager.start();
    manager.stop();
    manager.stop();
    EXPECT_EQ(log->destroyed, 1);
    EXPECT_EQ(manager.statusItem(), nullptr);
    EXPECT_EQ(manager.renderCount(), 0);
    EXPECT_EQ(manager.lastRenderedContent(), std::nullopt);
    coordinator->publish(ScriptedPanelState::measuring(1000, 2000));
    EXPECT_EQ(log->titles, 1) << "nothing drawn after a stop";

    manager.start();
    EXPECT_EQ(log->created, 2);
    EXPECT_EQ(manager.renderCount(), 1) << "a fresh start draws again";
}

TEST_F(MenuBarManagerTest, TheMenuHasSettingsActivityASeparatorAndQuit)
{
    int settings = 0;
    int activities = 0;
    int quits = 0;
    manager.onOpenSettings = [&] {
        ++settings;
    };
    manager.onOpenActivity = [&] {
        ++activities;
    };
    manager.onQuit = [&] {
        ++quits;
    };
    manager.start();
    const MenuModel& menu = log->menu;
    EXPECT_EQ(menu.title, "Nimbrel");
    ASSERT_EQ(menuLines(menu), expectedMenuLines);
    EXPECT_EQ(menu.items[0].shortcutKey, ",");
    EXPECT_EQ(menu.items[3].shortcutKey, "q");
    menu.items[0].action();
    menu.items[1].action();
    menu.items[3].action();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(activities, 1);
    EXPECT_EQ(quits, 1);
}
