// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "base/AppLogger.h"
#include "menubar/linux/SessionUserCalls.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace nimbrel {

// claim() settles whether this process becomes the owner of the name. If another one is,
// activateRunningInstance() sends it a bus call, which arrives in that process's Activate or
// ActivateAction slot and goes on from there as a Qt signal. One class thus serves both ends, and
// the calling end needs no name of its own.
const QString SingleInstance::busName = QStringLiteral("com.quorvane.Nimbrel");
const QString SingleInstance::objectPath = QStringLiteral("/com/quorvane/Nimbrel");

SingleInstance::SingleInstance(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection))
{}

SingleInstance::~SingleInstance()
{
    // Only the owner has anything to give back; a failed claim() has already withdrawn its object.
    if (m_owned) {
        m_connection.unregisterObject(objectPath);
        m_connection.unregisterService(busName);
    }
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_connection.isConnected() || !m_connection.interface()) {
        return Claim::noBus;
    }
    // Register the object first, so that a launch that finds the name taken can call it at once.
    if (!m_connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)) {
        qCWarning(AppLogger::lifecycle()) << "Could not export the activation object on the "
                                             "session bus";
        return Claim::noBus;
    }
    // Without queueing, a taken name is answered at once, rather than leaving this process in line
    // to inherit it when the owner quits.
    const auto reply = m_connection.interface()->registerService(
        busName, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owned = true;
        return Claim::first;
    }
    // Covers both failures: a bus error, after which the program may still run, and a name that
    // another process holds.
    m_connection.unregisterObject(objectPath);
    if (!reply.isValid()) {
        qCWarning(AppLogger::lifecycle())
            << "Could not claim" << busName << "on the session bus:" << reply.error().message();
        return Claim::noBus;
    }
    return Claim::alreadyRunning;
}

bool SingleInstance::activateRunningInstance(const QString& action)
{
    auto call = QDBusMessage::createMethodCall(
        busName, objectPath, QStringLiteral("org.freedesktop.Application"),
        action.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("ActivateAction"));
    // The arguments must match the slots' signatures, so the unused list and maps are sent empty
    // rather than left out.
    if (action.isEmpty()) {
        call << QVariantMap{};
    } else {
        call << action << QVariantList{} << QVariantMap{};
    }
    // Blocks this thread for up to 5 seconds. A refused call or an unknown action comes back as an
    // error message, so it gives false just as a timeout does.
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(AppLogger::lifecycle())
            << "The running Nimbrel did not answer:" << reply.errorMessage();
        return false;
    }
    return true;
}

bool SingleInstance::fromThisUser()
{
    return acceptOnlyThisUser(*this,
                              QStringLiteral("Only the user who runs Nimbrel may activate it"));
}

void SingleInstance::Activate(const QVariantMap&)
{
    if (fromThisUser()) {
        Q_EMIT activated();
    }
}

void SingleInstance::ActivateAction(const QString& action, const QVariantList&, const QVariantMap&)
{
    if (!fromThisUser()) {
        return;
    }
    if (action == QLatin1String("activity")) {
        Q_EMIT activityRequested();
        return;
    }
    // When called directly rather than over the bus, there is no message to answer, and an unknown
    // action is dropped.
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such action: ") + action);
    }
}

} // namespace nimbrel
