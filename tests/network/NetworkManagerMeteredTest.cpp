// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/linux/NetworkManagerMetered.h"

#include "support/AsyncTesting.h"
#include "support/FakeNetworkManager.h"
#include "support/ScopedEnvironment.h"
#include "support/SessionBus.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

// The question blocks, as it does on the path monitor's thread; the fake answers on this one.
std::optional<bool> askWhileServing()
{
    std::optional<bool> answer;
    std::atomic<bool> done = false;
    std::thread asker([&] {
        answer = networkManagerReportsMetered();
        done = true;
    });
    runEventLoopUntil([&] { return done.load(); });
    asker.join();
    return answer;
}

} // namespace

// The system bus here is a private one, on which the test plays NetworkManager.
TEST(NetworkManagerMeteredTest, AnswersOnlyWhatNetworkManagerSays)
{
    SessionBus bus;
    if (!bus.address()) {
        GTEST_SKIP() << bus.unavailableReason();
    }
    ScopedEnvironment systemBus("DBUS_SYSTEM_BUS_ADDRESS", bus.address()->c_str());
    EXPECT_EQ(askWhileServing(), std::nullopt) << "without NetworkManager nothing is known";

    FakeNetworkManager networkManager;
    ASSERT_TRUE(networkManager.serveOn(*bus.address()));
    // NMMetered: 0 unknown, 1 yes, 2 no, 3 guessed yes, 4 guessed no.
    const std::pair<unsigned, bool> cases[] = {
        {0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
    for (const auto& [metered, expected] : cases) {
        networkManager.metered = metered;
        EXPECT_EQ(askWhileServing(), std::optional(expected)) << "NMMetered " << metered;
    }
    networkManager.wellFormed = false;
    EXPECT_EQ(askWhileServing(), std::nullopt) << "an answer of the wrong type";
}
