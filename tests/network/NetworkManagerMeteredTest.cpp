// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/linux/NetworkManagerMetered.h"

#include "support/AsyncTesting.h"
#include "support/ScopedEnvironment.h"
#include "support/SessionBus.h"

#include <atomic>
#include <thread>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");

// Answers Properties.Get for Metered with `metered`, or with a text when `wellFormed` is false.
class FakeNetworkManager : public QDBusVirtualObject {
public:
    unsigned metered = 0;
    bool wellFormed = true;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QStringLiteral("Get") || message.arguments().size() != 2 ||
            message.arguments().at(1).toString() != QStringLiteral("Metered")) {
            return false;
        }
        const QVariant value = wellFormed ? QVariant(metered) : QVariant(QStringLiteral("yes"));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
};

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

    QDBusConnection connection = QDBusConnection::connectToBus(
        QString::fromStdString(*bus.address()), QStringLiteral("network-manager"));
    FakeNetworkManager networkManager;
    ASSERT_TRUE(connection.registerVirtualObject(QStringLiteral("/org/freedesktop/NetworkManager"),
                                                 &networkManager));
    ASSERT_TRUE(connection.registerService(service));
    // NMMetered: 0 unknown, 1 yes, 2 no, 3 guessed yes, 4 guessed no.
    const std::pair<unsigned, bool> cases[] = {
        {0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
    for (const auto& [metered, expected] : cases) {
        networkManager.metered = metered;
        EXPECT_EQ(askWhileServing(), std::optional(expected)) << "NMMetered " << metered;
    }
    networkManager.wellFormed = false;
    EXPECT_EQ(askWhileServing(), std::nullopt) << "an answer of the wrong type";

    connection.unregisterService(service);
    connection.unregisterObject(QStringLiteral("/org/freedesktop/NetworkManager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("network-manager"));
}
