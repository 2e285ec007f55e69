// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>

namespace nimbrel {

// One panel application per user session. The first instance owns a well-known name on the
// session bus and answers org.freedesktop.Application.Activate; a later launch finds the name
// taken, asks the owner to activate (open Settings) or to run one of its actions (the desktop
// entry's: "activity" opens the activity window) and leaves.
class SingleInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static const QString busName;
    static const QString objectPath;

    explicit SingleInstance(QDBusConnection connection = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        first,          // this process now owns the name
        alreadyRunning, // another process owns it
        noBus,          // no session bus: nothing to be unique on, so run anyway
    };
    Claim claim();

    // Asks the owner of the name to activate, or with `action` to run that action; true once it
    // has answered.
    bool activateRunningInstance(const QString& action = {});

public Q_SLOTS:
    // Calls from another user's processes are refused; a session bus is normally private to its
    // user, but nothing stops a misconfigured one from being shared.
    void Activate(const QVariantMap& platformData);
    // The desktop entry's actions, as a desktop that starts D-Bus-activatable applications asks
    // for them; an unknown one is refused.
    void ActivateAction(const QString& action, const QVariantList& parameters,
                        const QVariantMap& platformData);

Q_SIGNALS:
    void activated();
    void activityRequested();

private:
    // Whether the call comes from this user; refuses it otherwise.
    bool fromThisUser();

    QDBusConnection m_connection;
    bool m_owned = false;
};

} // namespace nimbrel
