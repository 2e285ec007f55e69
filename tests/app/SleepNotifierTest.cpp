// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SleepNotifier.h"

#include "support/AsyncTesting.h"
#include "support/SessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::SessionBus;
using nimbrel::testing::settle;

namespace {

// Sends one signal from two senders and counts what SleepNotifier makes of it. Three named
// connections share one bus: the notifier's own, one that owns org.freedesktop.login1, and one
// that owns no such name. Both senders use the message built here, so only who sends it and its
// boolean differ. The notifier must exist before the first send, since a signal is not kept for
// later subscribers.
QDBusMessage prepareForSleep(bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << start;
    return signal;
}

} // namespace

// On a private bus standing for the system bus: logind's PrepareForSleep(true) is told once, its
// PrepareForSleep(false) after the wake is not, and the same signal from anyone else is ignored.
TEST(SleepNotifier, TellsOnlyLogindsAnnouncementOfASleep)
{
    SessionBus bus;
    if (!bus.address()) {
        GTEST_SKIP() << bus.unavailableReason();
    }
    const QString address = QString::fromStdString(*bus.address());
    auto ours = QDBusConnection::connectToBus(address, QStringLiteral("nimbrel"));
    auto logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
    auto stranger = QDBusConnection::connectToBus(address, QStringLiteral("stranger"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    int told = 0;
    {
        SleepNotifier notifier(ours);
        QObject::connect(&notifier, &SleepNotifier::aboutToSleep, [&] { ++told; });
        ASSERT_TRUE(stranger.send(prepareForSleep(true)));
        // An absence cannot be waited for as a condition, so this gives a wrongly accepted signal
        // time to raise the count.
        settle(20);
        EXPECT_EQ(told, 0) << "a signal that logind did not send";
        ASSERT_TRUE(logind.send(prepareForSleep(true)));
        EXPECT_TRUE(runEventLoopUntil([&] { return told == 1; }));
        ASSERT_TRUE(logind.send(prepareForSleep(false)));
        settle(20);
        EXPECT_EQ(told, 1) << "the wake is no sleep";
    }
    // Qt keeps connections by name for the whole process. The scope above has already destroyed
    // the notifier that used one of them.
    for (const QString& name :
         {QStringLiteral("nimbrel"), QStringLiteral("logind"), QStringLiteral("stranger")}) {
        QDBusConnection::disconnectFromBus(name);
    }
}
