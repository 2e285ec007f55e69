// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionUserCalls.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace nimbrel {

// Asks the bus for the user id behind the calling connection and compares it with this process's
// own. A missing bus interface or a failed lookup refuses the call too. After false the error
// reply has already been sent.
bool acceptOnlyThisUser(const QDBusContext& context, const QString& refusal)
{
    if (!context.calledFromDBus()) {
        return true;
    }
    QDBusConnectionInterface* bus = context.connection().interface();
    const auto uid = bus ? bus->serviceUid(context.message().service())
                         : QDBusReply<uint>(QDBusError(QDBusError::Disconnected, {}));
    if (!uid.isValid() || uid.value() != ::getuid()) {
        context.sendErrorReply(QDBusError::AccessDenied, refusal);
        return false;
    }
    return true;
}

} // namespace nimbrel
