#include "menubar/MenuBarManager.h"

#include "FakeStatusItem.h"
#include "app/ScriptedNetworkMonitor.h"
#include "preferences/InMemoryPreferencesStore.h"
#include "support/AsyncTesting.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::FakeStatusItem;
using nimbrel::testing::runTask;
using nimbrel::testing::ScriptedNetworkMonitor;
using nimbrel::testing::settle;

namespace {

NetworkSnapshot snapshot(std::uint64_t received, std::uint64_t sent, std::uint64_t seconds)
{
    return NetworkSnapshot(received, sent, WallClock::time_point{}, seconds * 1'000'000'000ULL,
                           NetworkInterface("en0", 1, NetworkInterface::InterfaceType::wifi));
}

class MenuBarManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedNetworkMonitor> monitor = std::make_shared<ScriptedNetworkMonitor>();
    std::shared_ptr<ApplicationCoordinator> coordinator =
        std::make_shared<ApplicationCoordinator>(ApplicationCoordinator::Dependencies{
            std::make_shared<InMemoryPreferencesStore>(), monitor,
            std::make_shared<NetworkSpeedCalculator>(std::nullopt, 10.0),
            std::make_shared<DominantDirectionEngine>(), AppPreferences::defaults()});
    std::shared_ptr<FakeStatusItem::Log> log = std::make_shared<FakeStatusItem::Log>();
    MenuBarManager manager{coordinator, [this] {
                               return std::make_unique<FakeStatusItem>(log);
                           }};

    void send(std::uint64_t received, std::uint64_t sent, std::uint64_t seconds)
    {
        monitor->sendSnapshot(snapshot(received, sent, seconds));
        settle();
    }
};

} // namespace

TEST_F(MenuBarManagerTest, DrawsAtStartAndOnlyWhenTheContentChanges)
{
    manager.updateContent();
    EXPECT_EQ(log->created, 0) << "nothing before start";
    manager.start();
    manager.start();
    EXPECT_EQ(log->created, 1);
    EXPECT_EQ(manager.renderCount(), 1);
    EXPECT_EQ(log->plainText, "↓ 0 KB/s    ↑ 0 KB/s");
    settle();
    EXPECT_EQ(manager.renderCount(), 1) << "the first deliveries bring nothing new";

    monitor->pathState = NetworkPathState::satisfiedWiFi();
    runTask(coordinator->start());
    settle();
    // Download well ahead, so the dominant direction stays download throughout.
    send(0, 0, 1);
    send(2'450'000, 1500, 2);
    EXPECT_EQ(log->plainText, "↓ 2.45 MB/s    ↑ 1.5 KB/s");
    EXPECT_EQ(log->toolTip, "↓ 2.45 MB/s    ↑ 1.5 KB/s\nMeasuring en0");
    const auto drawn = manager.renderCount();
    send(4'900'000, 3000, 3); // the same texts
    EXPECT_EQ(manager.renderCount(), drawn);

    AppPreferences launching = coordinator->preferences.get();
    launching.launchAtLogin = true;
    coordinator->applyPreferences(launching);
    settle();
    EXPECT_EQ(manager.renderCount(), drawn) << "launch at login is not part of the title";

    // In manual mode the dominant direction is still part of the content: a redraw with the
    // same text.
    AppPreferences manual = launching;
    manual.displayMode = DisplayMode::singleDirectionManual;
    coordinator->applyPreferences(manual);
    settle();
    const auto afterMode = manager.renderCount();
    EXPECT_EQ(log->plainText, "↓ 2.45 MB/s");
    coordinator->dominantDirection.set(NetworkDirection::upload);
    settle();
    EXPECT_EQ(manager.renderCount(), afterMode + 1);
    EXPECT_EQ(log->plainText, "↓ 2.45 MB/s");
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
    coordinator->dominantDirection.set(NetworkDirection::upload);
    settle();
    EXPECT_EQ(log->titles, 1) << "nothing drawn after a stop";

    manager.start();
    EXPECT_EQ(log->created, 2);
    EXPECT_EQ(manager.renderCount(), 1) << "a fresh start draws again";
}

TEST_F(MenuBarManagerTest, TheMenuHasSettingsASeparatorAndQuit)
{
    int settings = 0;
    int quits = 0;
    manager.onOpenSettings = [&] {
        ++settings;
    };
    manager.onQuit = [&] {
        ++quits;
    };
    manager.start();
    const MenuModel& menu = log->menu;
    EXPECT_EQ(menu.title, "Nimbrel");
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].label, "Settings...");
    EXPECT_EQ(menu.items[0].shortcutKey, ",");
    EXPECT_EQ(menu.items[1].kind, MenuModel::Item::Kind::separator);
    EXPECT_EQ(menu.items[2].label, "Quit Nimbrel");
    EXPECT_EQ(menu.items[2].shortcutKey, "q");
    menu.items[0].action();
    menu.items[2].action();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);
}
