// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace nimbrel {

// The program's log channels, as Qt logging categories under "nimbrel"; each is created on first
// use. Enable debug output with QT_LOGGING_RULES="nimbrel.*.debug=true".
struct AppLogger {
    AppLogger() = delete;

    static const QLoggingCategory& lifecycle();
    static const QLoggingCategory& network();
    static const QLoggingCategory& settings();
    static const QLoggingCategory& menuBar();
    static const QLoggingCategory& usage();
};

} // namespace nimbrel
