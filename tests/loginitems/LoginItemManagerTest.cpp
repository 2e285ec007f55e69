// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "loginitems/LoginItemManager.h"

#include "base/PlatformTexts.h"
#include "loginitems/LaunchAtLoginService.h"
#include "loginitems/MockLoginItemProvider.h"
#include "support/AsyncTesting.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runTask;
using nimbrel::testing::TemporaryDirectory;
using Status = LoginItemStatus;

namespace {

// A real preferences file in a fresh folder, so the stored `launchAtLogin` is what a restart reads.
struct LoginItemFixture {
    // Declared before `store` because the initialiser of `store` calls folder.path(); members are
    // built in declaration order and destroyed in reverse, so the folder also outlives the store
    // that writes into it.
    TemporaryDirectory folder;
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(
        std::make_shared<UserDefaults>(folder.path() / "preferences.json"));

    // Opens a second store over the same file instead of asking `store`, so the answer comes from
    // what was written to preferences.json and not from the value the manager's own store holds.
    bool stored() const
    {
        return PreferencesStore(std::make_shared<UserDefaults>(folder.path() / "preferences.json"))
            .getLaunchAtLogin();
    }
};

// A desktop that leaves a registration switched off, as a user's startup settings can.
class SwitchedOffAfterRegister : public MockLoginItemProvider {
public:
    using MockLoginItemProvider::MockLoginItemProvider;
    // The base call has to come first: it counts the call and moves the simulated status to
    // enabled, which would overwrite a status set before it.
    void register_() override
    {
        MockLoginItemProvider::register_();
        setSimulatedStatus(Status::requiresApproval);
    }
};

// Runs every starting status against both wishes. Switching on calls register unless the desktop
// already says enabled, and switching off calls unregister unless it already says notRegistered;
// requiresApproval and notFound therefore lead to a call in both directions.
TEST(LoginItemManager, RegistersOrUnregistersOnlyWhenTheDesktopDiffers)
{
    struct Case {
        Status initial;
        bool enable;
        // Expected number of provider calls for the single request, 0 or 1; `after` is the status
        // the manager must publish once the request is done.
        int registers;
        int unregisters;
        Status after;
    };
    const Case cases[] = {
        {Status::enabled, true, 0, 0, Status::enabled},
        {Status::notRegistered, false, 0, 0, Status::notRegistered},
        {Status::notRegistered, true, 1, 0, Status::enabled},
        {Status::enabled, false, 0, 1, Status::notRegistered},
        {Status::requiresApproval, true, 1, 0, Status::enabled},
        {Status::requiresApproval, false, 0, 1, Status::notRegistered},
        {Status::notFound, true, 1, 0, Status::enabled},
        {Status::notFound, false, 0, 1, Status::notRegistered},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(rawValue(c.initial)) + (c.enable ? " on" : " off");
        // A new folder, provider and manager for each row, so neither call counts nor the stored
        // preference carry over from the row before.
        LoginItemFixture fixture;
        auto provider = std::make_shared<MockLoginItemProvider>(c.initial);
        LoginItemManager manager(provider, fixture.store);
        std::vector<bool> processing;
        // Subscribing delivers the current value at once, which accounts for the first `false` in
        // the sequence checked below.
        auto subscription =
            manager.isProcessing.subscribe([&](bool value) { processing.push_back(value); });
        runTask(manager.setEnabled(c.enable));
        EXPECT_EQ(provider->registerCount(), c.registers) << name;
        EXPECT_EQ(provider->unregisterCount(), c.unregisters) << name;
        EXPECT_EQ(manager.status.get(), c.after) << name;
        EXPECT_EQ(manager.isEnabled(), c.after == Status::enabled) << name;
        // The preference follows the resulting status, not the wish: it is true only where the
        // desktop ended up enabled.
        EXPECT_EQ(fixture.stored(), c.after == Status::enabled) << name;
        EXPECT_EQ(manager.lastErrorMessage.get(), std::nullopt) << name;
        // One false from subscribing, then true while the request runs and false when it ends.
        // Rows that need no provider call must show the same sequence.
        EXPECT_EQ(processing, (std::vector<bool>{false, true, false})) << name;
    }
}

// Covers a throwing provider in both directions. The error must reach the caller, and the manager
// must still publish the message, re-read the status, store it and leave the processing state.
TEST(LoginItemManager, AFailureIsShownReReadAndPassedOn)
{
    LoginItemFixture fixture;
    auto provider = std::make_shared<MockLoginItemProvider>(Status::notRegistered);
    provider->setShouldThrowOnRegister(LoginItemError("The autostart folder is read-only"));
    LoginItemManager manager(provider, fixture.store);
    int statusAnnouncements = 0;
    auto subscription = manager.status.subscribe([&](Status) { ++statusAnnouncements; });

    // The inner catch checks the text and rethrows, so that EXPECT_THROW can still check the type.
    EXPECT_THROW(
        {
            try {
                runTask(manager.setEnabled(true));
            } catch (const LoginItemError& error) {
                EXPECT_STREQ(error.what(), "The autostart folder is read-only");
                throw;
            }
        },
        LoginItemError);
    // The mock counts the attempt even though it threw.
    EXPECT_EQ(provider->registerCount(), 1);
    EXPECT_EQ(manager.lastErrorMessage.get(), "The autostart folder is read-only");
    EXPECT_EQ(manager.status.get(), Status::notRegistered);
    // One announcement comes from subscribing and one from the re-read after the failure, although
    // the value was notRegistered both times.
    EXPECT_EQ(statusAnnouncements, 2) << "the status is re-read and announced";
    EXPECT_FALSE(manager.isProcessing.get());
    EXPECT_FALSE(fixture.stored());

    // The desktop changes without the manager being told, so its published status is still
    // notRegistered. The unregister error below can only occur if setEnabled asks the provider
    // afresh, because switching off from notRegistered makes no call.
    provider->setSimulatedStatus(Status::enabled);
    provider->setShouldThrowOnUnregister(LoginItemError("busy"));
    EXPECT_THROW(runTask(manager.setEnabled(false)), LoginItemError);
    EXPECT_EQ(manager.lastErrorMessage.get(), "busy");
    EXPECT_EQ(manager.status.get(), Status::enabled);
    // The failed request was to switch off, yet the preference becomes true because the re-read
    // status is enabled.
    EXPECT_TRUE(fixture.stored());

    // The next request starts without the old error.
    provider->setShouldThrowOnUnregister(std::nullopt);
    runTask(manager.setEnabled(false));
    EXPECT_EQ(manager.lastErrorMessage.get(), std::nullopt);
}

// Here register succeeds but the desktop keeps the entry off. setEnabled does not throw in this
// case; the outcome shows in the status and the message only.
TEST(LoginItemManager, ASwitchedOffRegistrationIsStoredAsOffWithTheDesktopText)
{
    LoginItemFixture fixture;
    auto provider = std::make_shared<SwitchedOffAfterRegister>();
    LoginItemManager manager(provider, fixture.store);
    runTask(manager.setEnabled(true));
    EXPECT_EQ(manager.status.get(), Status::requiresApproval);
    EXPECT_EQ(manager.lastErrorMessage.get(),
              std::string(PlatformTexts::loginItemRequiresApproval));
    // Pins the wording itself, since the comparison above would pass with any text in the
    // constant.
    EXPECT_EQ(*manager.lastErrorMessage.get(),
              "Startup is switched off in your desktop's settings.");
    EXPECT_FALSE(fixture.stored());
    EXPECT_FALSE(manager.isProcessing.get());
}

// The desktop is the source of truth: the constructor and each refresh copy its status into the
// preference, without any setEnabled call.
TEST(LoginItemManager, TheDesktopsStatusIsStoredAtConstructionAndRefresh)
{
    LoginItemFixture fixture;
    auto provider = std::make_shared<MockLoginItemProvider>(Status::enabled);
    LoginItemManager manager(provider, fixture.store);
    EXPECT_TRUE(fixture.stored()) << "enabled by the desktop, never toggled here";

    provider->setSimulatedStatus(Status::requiresApproval);
    int announcements = 0;
    auto subscription = manager.status.subscribe([&](Status) { ++announcements; });
    manager.refreshStatus();
    manager.refreshStatus();
    // One announcement from subscribing plus one for each of the two refreshes; the second refresh
    // finds requiresApproval again and is still announced.
    EXPECT_EQ(announcements, 3) << "every refresh is announced, changed or not";
    EXPECT_FALSE(fixture.stored());

    manager.openSystemSettings();
    EXPECT_EQ(provider->openSettingsCount(), 1);
}

// Raw names match case exactly, so "Enabled" is not a status. System values outside the known
// range, here 4 and -1, fall back to notRegistered instead of failing.
TEST(LoginItemStatus, RawAndSystemValues)
{
    EXPECT_EQ(rawValue(Status::requiresApproval), "requiresApproval");
    EXPECT_EQ(fromRawValue<Status>("notFound"), Status::notFound);
    EXPECT_EQ(fromRawValue<Status>("Enabled"), std::nullopt);
    EXPECT_EQ(loginItemStatusFromSystemValue(1), Status::enabled);
    EXPECT_EQ(loginItemStatusFromSystemValue(3), Status::notFound);
    EXPECT_EQ(loginItemStatusFromSystemValue(4), Status::notRegistered);
    EXPECT_EQ(loginItemStatusFromSystemValue(-1), Status::notRegistered);
}

// With no manager the service has no desktop to ask, so the preference is both what it writes and
// what it answers from.
TEST(LaunchAtLoginService, WithoutAManagerOnlyTheWishIsStored)
{
    LoginItemFixture fixture;
    LaunchAtLoginService service(fixture.store);
    EXPECT_FALSE(service.isEnabled());
    runTask(service.setEnabled(true));
    EXPECT_TRUE(service.isEnabled());
    EXPECT_TRUE(fixture.stored());
}

TEST(LaunchAtLoginService, WithAManagerTheDesktopDecides)
{
    LoginItemFixture fixture;
    auto provider = std::make_shared<MockLoginItemProvider>(Status::requiresApproval);
    auto manager = std::make_shared<LoginItemManager>(provider, fixture.store);
    LaunchAtLoginService service(fixture.store, manager);
    // Makes the preference disagree with the desktop on purpose: it says true while the provider
    // says requiresApproval, and the service must answer from the latter.
    fixture.store->setLaunchAtLogin(true);
    EXPECT_FALSE(service.isEnabled()) << "the stored wish does not count";

    provider->setShouldThrowOnRegister(LoginItemError("no"));
    // The provider's error passes through manager and service unchanged, and the service still
    // reports off afterwards.
    EXPECT_THROW(runTask(service.setEnabled(true)), LoginItemError);
    EXPECT_FALSE(service.isEnabled());
    provider->setShouldThrowOnRegister(std::nullopt);
    runTask(service.setEnabled(true));
    EXPECT_TRUE(service.isEnabled());
}

} // namespace
