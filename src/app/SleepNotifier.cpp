// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SleepNotifier.h"

namespace nimbrel {

SleepNotifier::SleepNotifier(QDBusConnection systemBus, QObject* parent) : QObject(parent)
{
    if (systemBus.isConnected()) {
        systemBus.connect(QStringLiteral("org.freedesktop.login1"),
                          QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"),
                          QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    }
}

void SleepNotifier::prepareForSleep(bool start)
{
    // It is sent again with false after the wake.
    if (start) {
        Q_EMIT aboutToSleep();
    }
}

} // namespace nimbrel
