// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplicationCoordinator.h"

#include "ScriptedNetworkMonitor.h"
#include "app/MockDesktopNotifier.h"
#include "menubar/MenuBarContent.h"
#include "menubar/MenuBarTooltip.h"
#include "preferences/InMemoryPreferencesStore.h"
#include "support/AsyncTesting.h"
#include "support/Snapshots.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runTask;
using nimbrel::testing::ScriptedNetworkMonitor;
using nimbrel::testing::settle;
using nimbrel::testing::wifiSnapshot;
using State = ApplicationLifecycleState;
using Result = SpeedCalculationResult;
using Type = NetworkInterface::InterfaceType;

namespace {

// Drives an application coordinator with a scripted network monitor and checks what it publishes:
// lifecycle, measurements, dominant direction, recorded usage, allowance warnings and preferences.
// The usual path is to build it, run `start`, send paths and snapshots, call `settle` so they are
// processed, then read the properties or `panelState`. Snapshots carry running totals and a time
// in seconds picked by the test, so rates come out exact and no real time has to pass. The first
// snapshot of a run gives a baseline and the second a measurement. The fixture's store holds these
// preferences, while the coordinator itself is handed the defaults.
const AppPreferences stored{DisplayMode::singleDirectionAutomatic};

// Googletest builds a fresh fixture for each test. The collaborators are shared with the
// coordinator, so a test can script the monitor or look inside the calculator and engine;
// replacing one has an effect only before `make` copies the pointers.
class ApplicationCoordinatorTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedNetworkMonitor> monitor = std::make_shared<ScriptedNetworkMonitor>();
    std::shared_ptr<InMemoryPreferencesStore> store =
        std::make_shared<InMemoryPreferencesStore>(stored);
    std::shared_ptr<NetworkSpeedCalculator> calculator =
        std::make_shared<NetworkSpeedCalculator>(std::nullopt, 10.0);
    std::shared_ptr<DominantDirectionEngine> engine = std::make_shared<DominantDirectionEngine>();

    std::unique_ptr<ApplicationCoordinator> make(bool withMonitor = true)
    {
        return std::make_unique<ApplicationCoordinator>(
            ApplicationCoordinator::Dependencies{store, withMonitor ? monitor : nullptr, calculator,
                                                 engine, AppPreferences::defaults()});
    }
    // Upload well ahead of download, so two of these switch the engine to upload.
    void sendUploadHeavy(std::uint64_t seconds, std::uint64_t& sent)
    {
        // `sent` belongs to the caller because the counters are running totals, not amounts per
        // second. Seconds 1 and 2 give (1000, 200000) and (2000, 400000): 1000 bytes down against
        // 200000 up in one second.
        sent += 200'000;
        monitor->sendSnapshot(wifiSnapshot(1000 * seconds, sent, seconds));
        settle();
    }
};

} // namespace

TEST_F(ApplicationCoordinatorTest, StartsOnceAndLoadsThePreferences)
{
    auto coordinator = make();
    EXPECT_EQ(coordinator->lifecycleState.get(), State::notStarted);
    runTask(coordinator->start());
    // The second start finds the coordinator already running and must leave the monitor alone, or
    // its start count would be 2.
    runTask(coordinator->start());
    EXPECT_EQ(monitor->startCount, 1);
    EXPECT_EQ(coordinator->lifecycleState.get(), State::running);
    EXPECT_TRUE(coordinator->isRunning.get());
    EXPECT_EQ(coordinator->preferences.get(), stored);
    // Nothing sampled yet: the initial reading shows no path.
    EXPECT_EQ(coordinator->speedResult.get(), Result::noActivePath());
    EXPECT_EQ(coordinator->dominantDirection.get(), NetworkDirection::download);
}

TEST_F(ApplicationCoordinatorTest, WithoutAMonitorNothingIsMeasured)
{
    // With a null monitor the lifecycle and the loading of preferences still run their full
    // course; just the readings are missing, so the result stays at no active path.
    auto coordinator = make(false);
    runTask(coordinator->start());
    EXPECT_EQ(coordinator->lifecycleState.get(), State::running);
    EXPECT_TRUE(coordinator->isRunning.get());
    EXPECT_EQ(coordinator->preferences.get(), stored);
    EXPECT_EQ(coordinator->speedResult.get(), Result::noActivePath());
    runTask(coordinator->stop());
    EXPECT_EQ(coordinator->lifecycleState.get(), State::stopped);
}

TEST_F(ApplicationCoordinatorTest, AFailedStartIsAStateAndCanBeRetried)
{
    monitor->pathState = NetworkPathState::satisfiedWiFi();
    // The path and snapshot are scripted before the start because the initial reading is taken
    // ahead of the step that fails, and must survive that failure.
    monitor->snapshot = wifiSnapshot(100, 100, 1);
    monitor->failToStart = true;
    auto coordinator = make();
    runTask(coordinator->start());
    EXPECT_EQ(coordinator->lifecycleState.get(), State::failed);
    EXPECT_FALSE(coordinator->isRunning.get());
    // The initial reading was published before the failure.
    EXPECT_EQ(coordinator->speedResult.get(), Result::baselineEstablished());
    EXPECT_EQ(coordinator->pathState.get(), NetworkPathState::satisfiedWiFi());

    monitor->failToStart = false;
    // The same coordinator is started again: a failed start leaves it able to run and then stop as
    // usual.
    runTask(coordinator->start());
    EXPECT_EQ(coordinator->lifecycleState.get(), State::running);
    runTask(coordinator->stop());
    EXPECT_EQ(coordinator->lifecycleState.get(), State::stopped);
}

TEST_F(ApplicationCoordinatorTest, MeasuresSnapshotsOnASatisfiedPath)
{
    monitor->pathState = NetworkPathState::satisfiedWiFi();
    auto coordinator = make();
    runTask(coordinator->start());
    settle();
    std::uint64_t sent = 0;
    sendUploadHeavy(1, sent);
    EXPECT_EQ(coordinator->speedResult.get(), Result::baselineEstablished());
    EXPECT_EQ(coordinator->latestMeasurement.get(), std::nullopt);
    // The second snapshot is the first with something to compare against: 400000 - 200000 bytes
    // over one second is the 200000 expected below. One measurement does not yet turn the
    // direction; the third snapshot brings the second one.
    sendUploadHeavy(2, sent);
    ASSERT_TRUE(coordinator->latestMeasurement.get().has_value());
    EXPECT_EQ(coordinator->latestMeasurement.get()->uploadBytesPerSecond(), 200'000.0);
    sendUploadHeavy(3, sent);
    EXPECT_EQ(coordinator->dominantDirection.get(), NetworkDirection::upload);

    // A rejected sample clears the measurement but keeps the direction.
    monitor->sendSnapshot(wifiSnapshot(3000, sent, 3));
    settle();
    // The last snapshot repeats time 3, so no time has passed since the one before and no rate can
    // be worked out, even though its counters are valid.
    EXPECT_EQ(coordinator->speedResult.get(),
              Result::sampleRejected(SampleRejectionReason::zeroElapsedNanoseconds));
    EXPECT_EQ(coordinator->latestMeasurement.get(), std::nullopt);
    EXPECT_EQ(coordinator->dominantDirection.get(), NetworkDirection::upload);

    // Another interface resets the baseline and the engine: download again.
    monitor->sendSnapshot(wifiSnapshot(0, 0, 4, "eth0"));
    settle();
    // The counters also fell, from 3000 and 600000 to zero, yet the reason given is the change of
    // interface.
    EXPECT_EQ(coordinator->speedResult.get(),
              Result::baselineReset(BaselineResetReason::interfaceChanged));
    EXPECT_EQ(coordinator->dominantDirection.get(), NetworkDirection::download);
    // The engine is asked directly as well, since the published direction alone would not show
    // that its own state was reset.
    EXPECT_EQ(engine->currentDirection(), NetworkDirection::download);
}

TEST_F(ApplicationCoordinatorTest, LosingThePathResetsTheMeasurement)
{
    monitor->pathState = NetworkPathState::satisfiedWiFi();
    auto coordinator = make();
    runTask(coordinator->start());
    settle();
    std::uint64_t sent = 0;
    // Three snapshots make one baseline and two measurements, which is what it takes to reach
    // upload.
    for (std::uint64_t s = 1; s <= 3; ++s) {
        sendUploadHeavy(s, sent);
    }
    ASSERT_EQ(coordinator->dominantDirection.get(), NetworkDirection::upload);
    // Kept to show that losing the path clears the measurement but not the last snapshot.
    const auto lastSnapshot = coordinator->currentSnapshot.get();

    monitor->sendPath(NetworkPathState::requiresConnection());
    settle();
    EXPECT_EQ(coordinator->pathState.get(), NetworkPathState::requiresConnection());
    EXPECT_EQ(coordinator->speedResult.get(), Result::noActivePath());
    EXPECT_EQ(coordinator->latestMeasurement.get(), std::nullopt);
    EXPECT_EQ(coordinator->dominantDirection.get(), NetworkDirection::download);
    EXPECT_EQ(coordinator->currentSnapshot.get(), lastSnapshot) << "the last snapshot stays";
    // The baseline has to go too. Had it stayed, the first snapshot on a new path would be
    // measured against one from before the gap, giving a rate averaged over the outage.
    EXPECT_EQ(calculator->baselineSnapshot(), std::nullopt);

    // A snapshot without a path is shown but not measured.
    monitor->sendSnapshot(wifiSnapshot(9000, sent, 4));
    settle();
    EXPECT_EQ(coordinator->currentSnapshot.get()->receivedBytes(), 9000u);
    EXPECT_EQ(coordinator->speedResult.get(), Result::noActivePath());
    EXPECT_EQ(calculator->baselineSnapshot(), std::nullopt);

    // Back on a path, the first snapshot starts a new baseline; the direction stays.
    monitor->sendPath(NetworkPathState::satisfiedWiFi());
    settle();
    monitor->sendSnapshot(wifiSnapshot(10000, sent, 5));
    settle();
    EXPECT_EQ(coordinator->speedResult.get(), Result::baselineEstablished());
    EXPECT_EQ(coordinator->latestMeasurement.get(), std::nullopt);
    EXPECT_EQ(coordinator->dominantDirection.get(), NetworkDirection::download);
}

// A named interface is measured whatever the path says; while it is absent the monitor sends
// snapshots without an interface, and the panel says so. --interface outranks the preference.
TEST_F(ApplicationCoordinatorTest, ANamedInterfaceIsMeasuredWhateverThePath)
{
    AppPreferences named;
    named.measuredInterface = "eth1";
    // The store is replaced before `make`, which passes on whatever pointer the fixture holds at
    // that moment.
    store = std::make_shared<InMemoryPreferencesStore>(named);
    // Without a named interface this path state would stop all measuring, as the test above shows,
    // so a measurement here can come only from the name.
    monitor->pathState = NetworkPathState::requiresConnection();
    auto coordinator = make();
    runTask(coordinator->start());
    settle();
    EXPECT_EQ(monitor->measuredInterface, "eth1");
    EXPECT_EQ(coordinator->panelState().requestedInterface, "eth1");

    std::uint64_t sent = 0;
    for (std::uint64_t s = 1; s <= 2; ++s) {
        sent += 200'000;
        monitor->sendSnapshot(wifiSnapshot(0, sent, s, "eth1"));
        settle();
    }
    ASSERT_TRUE(coordinator->latestMeasurement.get()) << "measured without a path";
    PanelState state = coordinator->panelState();
    EXPECT_EQ(state.measuredInterface, "eth1");
    EXPECT_TRUE(MenuBarContentBuilder::build(state).isConnected);
    // 200000 bytes in one second, in units of 1000.
    EXPECT_EQ(MenuBarContentBuilder::build(state).uploadSpeedText, "200 KB/s");

    // This is how the monitor reports that eth1 is absent. The requested name stays in the panel
    // state while the measured one empties, and the tooltip needs both to say which interface is
    // missing.
    monitor->sendSnapshot(NetworkSnapshot(0, 0, std::nullopt));
    settle();
    state = coordinator->panelState();
    EXPECT_EQ(state.measuredInterface, std::nullopt);
    EXPECT_EQ(coordinator->latestMeasurement.get(), std::nullopt);
    EXPECT_FALSE(MenuBarContentBuilder::build(state).isConnected);
    EXPECT_EQ(MenuBarContentBuilder::build(state).uploadSpeedText, "0 KB/s");
    EXPECT_EQ(MenuBarTooltip::text("↓ 0 KB/s", MenuBarContentBuilder::build(state).isConnected,
                                   state.measuredInterface, state.requestedInterface),
              "↓ 0 KB/s\neth1 is not present");
    EXPECT_EQ(calculator->baselineSnapshot(), std::nullopt) << "measured afresh when it is back";

    // Another name for this run; an empty preference then changes nothing for it.
    coordinator->overrideMeasuredInterface("wlan0");
    EXPECT_EQ(monitor->measuredInterface, "wlan0");
    // The preference still held eth1, so clearing it is a real edit; it must not replace the name
    // set for this run.
    coordinator->editPreferences([](AppPreferences& p) { p.measuredInterface.clear(); });
    EXPECT_EQ(monitor->measuredInterface, "wlan0");
    EXPECT_EQ(coordinator->panelState().requestedInterface, "wlan0");
}

// What is measured is recorded: the published state tells today's usage as it grows, a reading
// without a path adds nothing, and the stop reads once more and writes what is still pending.
TEST_F(ApplicationCoordinatorTest, RecordsTheUsageOfWhatItMeasuresAndWritesItAtStop)
{
    const nimbrel::testing::TemporaryDirectory folder;
    const auto file = folder.path() / "usage.sqlite3";
    monitor->pathState = NetworkPathState::satisfiedWiFi();
    // Built by hand because `make` passes no usage recorder. The recorder's 60 seconds are the
    // interval between writes that the checks below rely on.
    auto coordinator =
        std::make_unique<ApplicationCoordinator>(ApplicationCoordinator::Dependencies{
            store, monitor, calculator, engine, AppPreferences::defaults(),
            std::make_shared<UsageRecorder>(
                file, UsageRecorder::Sources{"boot-a", nullptr, nullptr}, std::chrono::seconds(60),
                std::chrono::milliseconds(0))});
    runTask(coordinator->start());
    settle();
    EXPECT_EQ(coordinator->panelState().usage, std::nullopt) << "nothing read yet";
    monitor->sendSnapshot(wifiSnapshot(1'000, 0, 1));
    monitor->sendSnapshot(wifiSnapshot(3'000, 500, 2));
    settle();
    // The first snapshot sets the starting point, so the use is 3000 - 1000 down and 500 - 0 up.
    // Today and this month agree because the database began empty.
    const UsageSummary counted{{2'000, 500}, {2'000, 500}};
    EXPECT_EQ(coordinator->panelState().usage, counted);

    monitor->sendPath(NetworkPathState::requiresConnection());
    monitor->sendSnapshot(wifiSnapshot(9'000, 900, 3));
    settle();
    EXPECT_EQ(coordinator->panelState().usage, counted) << "not measured, not counted";

    std::string error;
    std::string warning;
    // A second connection to the recorder's file, so the checks see what has really been written
    // and not what the recorder still holds in memory.
    const auto database = UsageDatabase::open(file, error, warning);
    ASSERT_NE(database, nullptr) << error;
    // The snapshots' times lie a few seconds after the clock's zero, so their usage is filed under
    // that day. Taking its local date keeps the test independent of the machine's time zone.
    const LocalDate epoch = UsagePeriods::localDate(WallClock::time_point{});
    EXPECT_EQ(database->total(epoch, epoch), ByteCounts{}) << "written once a minute";
    // The panel state already tells this usage while the file has none of it; the flush writes it
    // without waiting for the minute to pass.
    coordinator->flushUsage(); // as before the machine sleeps
    EXPECT_EQ(database->total(epoch, epoch), counted.today);

    monitor->sendPath(NetworkPathState::satisfiedWiFi());
    monitor->sendSnapshot(wifiSnapshot(9'100, 900, 4));
    settle();
    // Handed out when the stop asks the monitor for one more reading. It is 300 down and 50 up
    // beyond the last snapshot, so the total shows whether that reading was counted.
    monitor->nextSample = wifiSnapshot(9'400, 950, 5);
    runTask(coordinator->stop());
    EXPECT_EQ(monitor->sampleNowCount, 1);
    // The counters went on while nothing was measured; measured again, all they gained counts,
    // up to a reading taken at the stop itself.
    EXPECT_EQ(database->total(epoch, epoch), (ByteCounts{9'400 - 1'000, 950}))
        << "the stop reads the counters once more and writes what is pending";
}

// The allowance is warned of once per threshold, with the month's use in the text; a warning no
// server showed is given again a minute later. Only metered connections count when so chosen.
TEST_F(ApplicationCoordinatorTest, WarnsOfTheAllowanceOncePerThresholdAndCountsWhatIsChosen)
{
    const nimbrel::testing::TemporaryDirectory folder;
    AppPreferences chosen;
    chosen.allowanceWarnings = true;
    chosen.monthlyAllowance = AllowanceGigabytes::clamped(1);
    auto notifier = std::make_shared<MockDesktopNotifier>();
    monitor->pathState = NetworkPathState::satisfiedWiFi();
    auto coordinator =
        std::make_unique<ApplicationCoordinator>(ApplicationCoordinator::Dependencies{
            std::make_shared<InMemoryPreferencesStore>(chosen), monitor, calculator, engine, chosen,
            std::make_shared<UsageRecorder>(folder.path() / "usage.sqlite3",
                                            UsageRecorder::Sources{"boot-a", nullptr, nullptr},
                                            std::chrono::seconds(60), std::chrono::milliseconds(0)),
            notifier});
    runTask(coordinator->start());
    settle();
    // Upload stays at zero, so after the first call with 0 the month's use equals `received`.
    const auto send = [&](std::uint64_t received, std::uint64_t seconds) {
        monitor->sendSnapshot(wifiSnapshot(received, 0, seconds));
        settle();
    };
    send(0, 1);
    // 70% of the allowance is still below the first threshold; the 800 MB that follow reach it.
    send(700'000'000, 2);
    EXPECT_EQ(notifier->notifyCallCount, 0);
    // The first warning is attempted but not shown, which must not count as having warned.
    notifier->delivers = false;
    send(800'000'000, 3);
    ASSERT_EQ(notifier->notifyCallCount, 1);
    EXPECT_EQ(notifier->notifications[0].title, "Nimbrel");
    EXPECT_EQ(notifier->notifications[0].body, "You have used 800 MB of your 1 GB this month");
    notifier->delivers = true;
    // 27 seconds after the failed attempt at 3. The wait is judged by the snapshots' times, so the
    // test need not sleep.
    send(810'000'000, 30);
    EXPECT_EQ(notifier->notifyCallCount, 1) << "no server: asked again only a minute later";
    // 61 seconds after the failed attempt, so the warning is given again, this time shown. The
    // snapshot at 65 is still past the same threshold and adds no third call.
    send(820'000'000, 64);
    send(830'000'000, 65);
    EXPECT_EQ(notifier->notifyCallCount, 2);
    // Reaching the whole allowance is a threshold of its own, with its own warning. Going on to
    // 1.1 GB repeats nothing.
    send(1'000'000'000, 66);
    send(1'100'000'000, 67);
    ASSERT_EQ(notifier->notifyCallCount, 3);
    EXPECT_EQ(notifier->notifications[2].body, "You have used 1 GB of your 1 GB this month");

    // Wi-Fi that is not metered, when only metered connections count: followed, not counted.
    AppPreferences meteredOnly = coordinator->preferences.get();
    meteredOnly.countOnlyMeteredConnections = true;
    coordinator->applyPreferences(meteredOnly);
    // Taken after the preferences are applied, so the comparison covers just the snapshots that
    // follow.
    const UsageSummary before = *coordinator->panelState().usage;
    send(1'500'000'000, 68);
    EXPECT_EQ(coordinator->panelState().usage, before);
    monitor->sendPath(NetworkPathState(NetworkPathState::ConnectivityStatus::satisfied, {},
                                       {NetworkInterface::InterfaceType::wifi}, "en0",
                                       NetworkInterface::InterfaceType::wifi, true));
    // Just the 100 bytes since the last snapshot count, not the 400 MB that went over the
    // unmetered path. Those were followed and dropped, unlike traffic during a lost path, which
    // counts once measuring resumes.
    send(1'500'000'100, 69);
    EXPECT_EQ(coordinator->panelState().usage->today.downloadBytes,
              before.today.downloadBytes + 100);
    runTask(coordinator->stop());
}

TEST_F(ApplicationCoordinatorTest, StopClearsEverythingOnce)
{
    auto coordinator = make();
    // Stopping what was never started changes no state and does not reach the monitor: its stop
    // count is still 1 after the real stop further down.
    runTask(coordinator->stop());
    EXPECT_EQ(coordinator->lifecycleState.get(), State::notStarted) << "stop before start";

    monitor->pathState = NetworkPathState::satisfiedWiFi();
    runTask(coordinator->start());
    settle();
    std::uint64_t sent = 0;
    sendUploadHeavy(1, sent);
    sendUploadHeavy(2, sent);
    ASSERT_TRUE(coordinator->latestMeasurement.get().has_value());

    runTask(coordinator->stop());
    EXPECT_EQ(coordinator->lifecycleState.get(), State::stopped);
    EXPECT_FALSE(coordinator->isRunning.get());
    EXPECT_EQ(coordinator->latestMeasurement.get(), std::nullopt);
    EXPECT_EQ(coordinator->currentSnapshot.get(), std::nullopt);
    EXPECT_EQ(coordinator->speedResult.get(), Result::noActivePath());
    EXPECT_EQ(monitor->stopCount, 1);
    // A second stop returns without stopping the monitor again.
    runTask(coordinator->stop());
    EXPECT_EQ(monitor->stopCount, 1);

    // Snapshots after the stop reach nobody.
    monitor->sendSnapshot(wifiSnapshot(1, 1, 9));
    settle();
    EXPECT_EQ(coordinator->currentSnapshot.get(), std::nullopt);
}

TEST_F(ApplicationCoordinatorTest, ObservablePropertiesAnnounceEveryAssignmentBeforeStoring)
{
    auto coordinator = make();
    std::vector<std::pair<NetworkDirection, NetworkDirection>> heard; // (announced, stored then)
    // The handler reads the property while it is being told of the new value, so each pair shows
    // whether storing had already happened.
    auto subscription = coordinator->dominantDirection.subscribe([&](NetworkDirection value) {
        heard.emplace_back(value, coordinator->dominantDirection.get());
    });
    ASSERT_EQ(heard.size(), 1u) << "a new subscriber hears the current value";
    runTask(coordinator->start());
    // The start publishes download again: announced although unchanged.
    EXPECT_GE(heard.size(), 2u);
    coordinator->dominantDirection.set(NetworkDirection::upload);
    // Upload is announced while download is still stored. A subscriber must therefore use the
    // value it is given, not read the property again.
    EXPECT_EQ(heard.back(), std::make_pair(NetworkDirection::upload, NetworkDirection::download));
    const auto count = heard.size();
    subscription.cancel();
    coordinator->dominantDirection.set(NetworkDirection::download);
    // Once cancelled, the subscription hears nothing more, even of a real change.
    EXPECT_EQ(heard.size(), count);
}

TEST_F(ApplicationCoordinatorTest, PublishesOnePanelStateAfterEachStepHasStoredIt)
{
    monitor->pathState = NetworkPathState::satisfiedWiFi();
    auto coordinator = make();
    std::vector<PanelState> heard;
    // The opposite order to the single properties: by the time this signal comes, `panelState`
    // already returns the announced value. The check sits inside the handler, so it holds for each
    // state published during the test.
    QObject::connect(coordinator.get(), &PanelStatePublishing::panelStateChanged,
                     [&](const PanelState& state) {
                         EXPECT_EQ(state, coordinator->panelState()) << "stored before announced";
                         heard.push_back(state);
                     });
    runTask(coordinator->start());
    settle();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().preferences, stored) << "the loaded preferences at once";

    std::uint64_t sent = 0;
    sendUploadHeavy(1, sent);
    // Drops the states from the start and the baseline, whose number does not matter here, so the
    // next step can be counted exactly.
    heard.clear();
    sendUploadHeavy(2, sent);
    ASSERT_EQ(heard.size(), 1u) << "one value for one measurement, however many properties changed";
    EXPECT_EQ(heard.back().latestMeasurement, coordinator->latestMeasurement.get());
    EXPECT_EQ(heard.back().measuredInterface, "en0");

    coordinator->editPreferences([](AppPreferences& edited) { edited.launchAtLogin = true; });
    // The same edit again leaves the preferences equal to what they were, so the count rises by
    // one for the two calls.
    coordinator->editPreferences([](AppPreferences& edited) { edited.launchAtLogin = true; });
    ASSERT_EQ(heard.size(), 2u) << "an edit that changes nothing publishes nothing";
    EXPECT_TRUE(heard.back().preferences.launchAtLogin);
    EXPECT_EQ(heard.back().preferences.displayMode, stored.displayMode) << "only the edited field";
    settle();
    EXPECT_TRUE(runTask(store->loadPreferences()).launchAtLogin) << "saved on a later turn";

    monitor->sendPath(NetworkPathState::unsatisfied());
    settle();
    // Losing the path clears the measurement and the measured interface together, in a single
    // state.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard.back().latestMeasurement, std::nullopt);
    EXPECT_EQ(heard.back().measuredInterface, std::nullopt);
}

TEST(ApplicationCoordinator, AppliedPreferencesAreSavedBeforeTheyArePublished)
{
    nimbrel::testing::TemporaryDirectory folder;
    auto defaults = std::make_shared<UserDefaults>(folder.path() / "preferences.json");
    auto store = std::make_shared<PreferencesStore>(defaults);
    // A coordinator that is never started: applying preferences needs neither a monitor nor a
    // running lifecycle.
    ApplicationCoordinator coordinator(ApplicationCoordinator::Dependencies{
        store, nullptr, std::make_shared<NetworkSpeedCalculator>(std::nullopt, 10.0),
        std::make_shared<DominantDirectionEngine>(), AppPreferences::defaults()});
    AppPreferences changed;
    changed.displayMode = DisplayMode::singleDirectionManual;
    std::optional<AppPreferences> storedWhenAnnounced;
    auto subscription = coordinator.preferences.subscribe([&](const AppPreferences& value) {
        // A new subscriber first hears the current value, which this comparison passes over.
        if (value == changed) {
            // Reads through a second store on the same defaults at the very moment of the
            // announcement. Publishing before saving would leave the old preferences here and fail
            // the check below.
            storedWhenAnnounced = PreferencesStore(defaults).loadPreferencesNow();
        }
    });
    coordinator.applyPreferences(changed);
    EXPECT_EQ(storedWhenAnnounced, changed);
    EXPECT_EQ(coordinator.preferences.get(), changed);
}

// A store that saves later (not the file store, which saves at once) and fails: the reason is
// published with the state, the change applies all the same, and the next good save clears it.
TEST(ApplicationCoordinator, TheErrorOfALaterSaveIsPublished)
{
    class FailingStore : public InMemoryPreferencesStore {
    public:
        // The `co_await` makes this a coroutine, so the exception is kept in the returned task and
        // reaches whoever awaits it, not the caller at the call itself. That is what makes the
        // failure a later one.
        QCoro::Task<> savePreferences(AppPreferences preferences) override
        {
            if (failing) {
                throw PreferencesSaveError("No space left on device");
            }
            co_await InMemoryPreferencesStore::savePreferences(preferences);
        }
        bool failing = true;
    };
    auto store = std::make_shared<FailingStore>();
    ApplicationCoordinator coordinator(ApplicationCoordinator::Dependencies{
        store, nullptr, std::make_shared<NetworkSpeedCalculator>(std::nullopt, 10.0),
        std::make_shared<DominantDirectionEngine>(), AppPreferences::defaults()});
    std::vector<std::optional<std::string>> heard;
    QObject::connect(&coordinator, &PanelStatePublishing::panelStateChanged,
                     [&](const PanelState& state) { heard.push_back(state.preferencesSaveError); });

    coordinator.editPreferences(
        [](AppPreferences& value) { value.displayMode = DisplayMode::singleDirectionManual; });
    // Checked before the event loop runs: the edit applies at once, whatever becomes of the save.
    EXPECT_EQ(coordinator.panelState().preferences.displayMode, DisplayMode::singleDirectionManual);
    // The failure arrives on a later turn of the event loop, so the test waits for it to show in
    // the state.
    ASSERT_TRUE(nimbrel::testing::runEventLoopUntil(
        [&] { return coordinator.panelState().preferencesSaveError.has_value(); }));
    EXPECT_EQ(coordinator.panelState().preferencesSaveError, "No space left on device");

    store->failing = false;
    coordinator.editPreferences(
        [](AppPreferences& value) { value.displayMode = DisplayMode::bothDirections; });
    ASSERT_TRUE(nimbrel::testing::runEventLoopUntil(
        [&] { return !coordinator.panelState().preferencesSaveError.has_value(); }));
    // Four states for two edits: the first edit without an error, its failed save, the second edit
    // still carrying the old error, and the good save that clears it. An edit alone does not
    // remove the error.
    EXPECT_EQ(heard,
              (std::vector<std::optional<std::string>>{std::nullopt, "No space left on device",
                                                       "No space left on device", std::nullopt}));
}
