// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>

namespace nimbrel {

// Tells when the machine is about to suspend or hibernate, from logind's PrepareForSleep signal
// on the system bus, so that what is pending can be written first. Only logind's own signal
// counts: the connection matches the sender against the owner of its bus name. Without a system
// bus, or without logind, it never tells.
class SleepNotifier : public QObject {
    Q_OBJECT

public:
    explicit SleepNotifier(QDBusConnection systemBus = QDBusConnection::systemBus(),
                           QObject* parent = nullptr);

Q_SIGNALS:
    void aboutToSleep();

private Q_SLOTS:
    // A slot by name: Qt D-Bus connects bus signals to nothing else.
    void prepareForSleep(bool start);
};

} // namespace nimbrel
