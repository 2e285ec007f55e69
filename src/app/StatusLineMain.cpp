// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The status line as a program of its own: the same coordinator, content and renderer as the
// panel, printed as lines. It links no graphical library, so it stays as small as a bar's other
// blocks; `nimbrel --status-line` hands over to it.
#include "ApplicationCoordinator.h"
#include "AppsLine.h"
#include "CommandLine.h"
#include "QuitSignals.h"
#include "StatusLine.h"
#include "TerminalKeys.h"
#include "preferences/PreferencesFileWatcher.h"
#include "usage/UsageReport.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <span>

#include <QCoreApplication>

using namespace nimbrel;

namespace {

// Stops the measurement before the process ends, whatever asked it to.
QCoro::Task<> stopAndExit(ApplicationCoordinator* coordinator)
{
    co_await coordinator->stop();
    // The observations that the stop cancelled wake up on a later turn of the event loop to end;
    // exit after them, so that nothing is left half-done when the process goes.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// `--usage`: what the database holds (what the recorder counted up to its latest write).
int printUsage(bool json)
{
    std::string error;
    std::string warning;
    const auto database = UsageDatabase::open(UsageDatabase::standardPath(), error, warning);
    if (!warning.empty()) {
        std::fprintf(stderr, "nimbrel-status-line: %s\n", warning.c_str());
    }
    if (!database) {
        std::fprintf(stderr, "nimbrel-status-line: %s\n", error.c_str());
        return 1;
    }
    // The month begins on the day the user chose for the allowance.
    const int monthStartDay = PreferencesStore().getUsageMonthStartDay().value();
    const UsageReport report =
        UsageReport::read(*database, UsagePeriods::localDate(WallClock::now()), monthStartDay);
    const std::string text = json ? report.json() : report.table();
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// `--apps`: which programs use the connection, each second, until q, Ctrl+C or a closed pipe.
int showApplications(const CommandLine& line)
{
    std::string error;
    auto meter = ApplicationTrafficMeter::open(error);
    if (!meter) {
        std::fprintf(stderr, "nimbrel-status-line: %s\n", error.c_str());
        return 1;
    }
    ApplicationCoordinator coordinator;
    if (line.interfaceName) {
        coordinator.overrideMeasuredInterface(*line.interfaceName);
    }
    AppsLine apps(coordinator, std::move(meter),
                  line.json ? AppsLine::Format::json : AppsLine::Format::table);
    bool quitting = false;
    auto quit = [&] {
        if (!quitting) {
            quitting = true;
            apps.stop();
            stopAndExit(&coordinator);
        }
    };
    QuitSignals signals([&](int) { quit(); });
    std::optional<TerminalKeys> keys;
    if (!line.json) {
        keys.emplace([&](char key) {
            if (key == 'q' || key == 'Q') {
                quit();
            }
        });
    }
    apps.setOnOutputClosed(quit);
    apps.start();
    coordinator.start();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    using Program = CommandLine::Program;
    const CommandLine line = CommandLine::parse(
        Program::statusLine, std::span<const char* const>(argv + 1, argv + argc));
    if (const auto status = line.answerWithoutRunning(stdout, stderr)) {
        return *status;
    }

    // A closed pipe is noticed as a failed write, which ends the program cleanly.
    std::signal(SIGPIPE, SIG_IGN);
    // Qt's plain Unix event loop wakes less and weighs less than the GLib one, which nothing here
    // needs.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nimbrel"));
    if (line.usage) {
        return printUsage(line.json);
    }
    if (line.apps) {
        return showApplications(line);
    }

    ApplicationCoordinator coordinator;
    if (line.interfaceName) {
        coordinator.overrideMeasuredInterface(*line.interfaceName);
    }
    bool quitting = false;
    StatusLine statusLine(coordinator,
                          line.json ? StatusLine::Format::json : StatusLine::Format::plain);
    auto quit = [&] {
        if (!quitting) {
            quitting = true;
            statusLine.stop();
            stopAndExit(&coordinator);
        }
    };
    QuitSignals signals([&](int) { quit(); });
    // The panel's settings window may change the display while the line runs.
    PreferencesFileWatcher preferencesWatcher(
        std::make_shared<PreferencesStore>(),
        [&](const AppPreferences& preferences) { coordinator.takeStoredPreferences(preferences); });
    statusLine.setFixedWidth(line.fixedWidth);
    statusLine.setSparkline(line.sparkline);
    statusLine.setOnOutputClosed(quit);
    statusLine.start();
    coordinator.start();
    return application.exec();
}
