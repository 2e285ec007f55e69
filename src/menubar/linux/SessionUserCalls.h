// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusContext>
#include <QString>

namespace nimbrel {

// Whether the D-Bus call that `context` is answering comes from a process of this program's own
// user; otherwise it is answered with AccessDenied and `refusal`. A session bus is normally
// private to its user, but nothing stops a misconfigured one from being shared. A call that did
// not come over D-Bus is this process's own.
bool acceptOnlyThisUser(const QDBusContext& context, const QString& refusal);

} // namespace nimbrel
