// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLogger.h"

namespace nimbrel {

namespace {
// Info and above are on by default; debug messages need a logging rule.
constexpr QtMsgType defaultSeverity = QtInfoMsg;
} // namespace

const QLoggingCategory& AppLogger::lifecycle()
{
    static const QLoggingCategory category("nimbrel.lifecycle", defaultSeverity);
    return category;
}

const QLoggingCategory& AppLogger::network()
{
    static const QLoggingCategory category("nimbrel.network", defaultSeverity);
    return category;
}

const QLoggingCategory& AppLogger::settings()
{
    static const QLoggingCategory category("nimbrel.settings", defaultSeverity);
    return category;
}

const QLoggingCategory& AppLogger::menuBar()
{
    static const QLoggingCategory category("nimbrel.menubar", defaultSeverity);
    return category;
}

const QLoggingCategory& AppLogger::usage()
{
    static const QLoggingCategory category("nimbrel.usage", defaultSeverity);
    return category;
}

} // namespace nimbrel
