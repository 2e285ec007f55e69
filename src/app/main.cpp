// Entry point: the panel application, or with --status-line the same measurement printed as
// lines for terminals and bars.
#include "AppDelegate.h"
#include "ApplicationCoordinator.h"
#include "QuitSignals.h"
#include "menubar/StatusLine.h"
#include "preferences/AppConfiguration.h"

#include <csignal>
#include <iostream>
#include <string_view>

#include <QApplication>
#include <QCoreApplication>

using namespace nimbrel;

namespace {

// Tells `make run` to fall back to the status line.
constexpr int noGraphicalSession = 3;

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

int runPanel(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::cerr << "nimbrel: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "use nimbrel --status-line in a terminal\n";
        return noGraphicalSession;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nimbrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Nimbrel"));
    // The settings window closing must not end the program; it lives in the panel.
    QApplication::setQuitOnLastWindowClosed(false);

    auto coordinator = std::make_shared<ApplicationCoordinator>();
    AppDelegate delegate(coordinator);
    QuitSignals signals([&](int) { delegate.requestQuit(); });
    delegate.applicationDidFinishLaunching();
    return application.exec();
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
        return runPanel(argc, argv);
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
