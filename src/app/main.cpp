// Entry point. The panel application is still being built; until it exists, `nimbrel` runs the
// status line: the same measurement, printed as lines.
#include "ApplicationCoordinator.h"
#include "QuitSignals.h"
#include "menubar/StatusLine.h"
#include "preferences/AppConfiguration.h"

#include <csignal>
#include <iostream>
#include <string_view>

#include <QCoreApplication>

using namespace nimbrel;

namespace {

void printVersion()
{
    std::cout << AppConfiguration::appName << ' ' << AppConfiguration::Version::versionString()
              << " (build " << AppConfiguration::Version::buildNumber() << ")\n";
}

void printHelp()
{
    std::cout << "Usage: nimbrel [--status-line [--json]] [--help] [--version]\n"
                 "\n"
                 "Shows how fast data flows through the network connection in use.\n"
                 "\n"
                 "  --status-line  print the title as a line each time it changes, for\n"
                 "                 terminals, tmux, i3blocks and polybar\n"
                 "  --json         with --status-line: one JSON object per line for every\n"
                 "                 measurement and path change (for waybar)\n"
                 "  --help         show this text\n"
                 "  --version      show the version\n";
}

// Stops the measurement before the process ends, whatever asked it to.
QCoro::Task<> stopAndExit(ApplicationCoordinator* coordinator)
{
    co_await coordinator->stop();
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    bool statusLine = false;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            printVersion();
            return 0;
        }
        if (argument == "--help" || argument == "-h") {
            printHelp();
            return 0;
        }
        if (argument == "--status-line") {
            statusLine = true;
        } else if (argument == "--json") {
            json = true;
        } else {
            std::cerr << "nimbrel: unknown option " << argument << " (try --help)\n";
            return 2;
        }
    }
    if (json && !statusLine) {
        std::cerr << "nimbrel: --json goes with --status-line\n";
        return 2;
    }
    if (!statusLine) {
        std::cerr << "nimbrel: the panel application is not built yet; showing the status line "
                     "instead (Ctrl+C quits).\n";
    }

    // A closed pipe is noticed as a failed write, which ends the program cleanly.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nimbrel"));

    ApplicationCoordinator coordinator;
    bool quitting = false;
    auto quit = [&] {
        if (!quitting) {
            quitting = true;
            stopAndExit(&coordinator);
        }
    };
    QuitSignals signals([&](int) { quit(); });
    StatusLine line(coordinator, json ? StatusLine::Format::json : StatusLine::Format::plain);
    line.setOnOutputClosed(quit);
    line.start();
    coordinator.start();
    return application.exec();
}
