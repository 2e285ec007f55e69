// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point: the panel application, or with --status-line the same measurement printed as
// lines for terminals and bars.
#include "AppDelegate.h"
#include "ApplicationCoordinator.h"
#include "CommandLine.h"
#include "NoPanelNotice.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "SystemActionNotifier.h"
#include "base/AppLogger.h"
#include "base/InstalledIcon.h"
#include "menubar/linux/PanelTitleService.h"
#include "menubar/linux/PanelWidgetInstaller.h"
#include "menubar/linux/PanelWidgetSwitch.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QCoreApplication>

using namespace nimbrel;

namespace {

// Tells `make run` to fall back to the status line.
constexpr int noGraphicalSession = 3;

// Qt ends the process with qFatal when no platform plugin can open the display (none installed,
// or a DISPLAY that does not answer). While the application is made, its messages are held back:
// a fatal one becomes a single line and the exit status that sends `make run` to the status line.
class PlatformStartGuard {
public:
    PlatformStartGuard() : m_previous(qInstallMessageHandler(&PlatformStartGuard::hold)) {}
    ~PlatformStartGuard()
    {
        qInstallMessageHandler(m_previous);
        for (const auto& [type, context, message] : held) {
            const QMessageLogContext replayed(context.file.c_str(), context.line,
                                              context.function.c_str(), context.category.c_str());
            qt_message_output(type, replayed, message);
        }
    }
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

private:
    struct Context {
        std::string file;
        int line;
        std::string function;
        std::string category;
    };
    struct Held {
        QtMsgType type;
        Context context;
        QString message;
    };
    inline static std::vector<Held> held;

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtFatalMsg) {
            held.push_back({type,
                            {context.file ? context.file : "", context.line,
                             context.function ? context.function : "",
                             context.category ? context.category : ""},
                            message});
            return;
        }
        // The first complaint names the cause ("could not connect to display :9").
        const QString cause = held.empty() ? message : held.front().message;
        std::fprintf(stderr,
                     "nimbrel: cannot open the graphical session (%s); use nimbrel --status-line "
                     "in a terminal\n",
                     cause.toUtf8().constData());
        std::_Exit(noGraphicalSession);
    }

    QtMessageHandler m_previous;
};

int runPanel(int argc, char** argv, const CommandLine& line)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("nimbrel: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "use nimbrel --status-line in a terminal\n",
                   stderr);
        return noGraphicalSession;
    }
    // A Wayland compositor without X: Qt would try X first unless the session says Wayland.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "wayland");
    }
    std::optional<PlatformStartGuard> guard(std::in_place);
    QApplication application(argc, argv);
    guard.reset();
    QApplication::setApplicationName(QStringLiteral("nimbrel"));
    // Ties the settings window to the menu entry: its Wayland app id, and on X the WM_CLASS
    // ("nimbrel", "nimbrel", from the application's name) that the entry's StartupWMClass names.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(InstalledIcon::applicationName));
    // No display name: Qt would append it to every window title ("Nimbrel Settings — Nimbrel").
    // No application-wide window icon either: the settings window sets its own when it opens,
    // rather than the panel holding the decoded logo all day.
    // The settings window closing must not end the program; it lives in the panel.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    const SingleInstance::Claim claim = instance.claim();
    switch (claim) {
    case SingleInstance::Claim::alreadyRunning:
        // Nimbrel already runs in this session: show its settings (or its activity) instead of a
        // second item.
        return instance.activateRunningInstance(line.activity ? QStringLiteral("activity")
                                                              : QString())
                   ? 0
                   : 1;
    case SingleInstance::Claim::noBus:
    case SingleInstance::Claim::first:
        break;
    }

    auto coordinator = std::make_shared<ApplicationCoordinator>();
    AppDelegate delegate(coordinator);
    QObject::connect(&instance, &SingleInstance::activated, &delegate,
                     &AppDelegate::showSettingsWindow);
    QObject::connect(&instance, &SingleInstance::activityRequested, &delegate,
                     &AppDelegate::showActivityWindow);
    QuitSignals signals([&](int) { delegate.requestQuit(); });
    delegate.applicationDidFinishLaunching();
    // The title for the desktop's own panel widgets, under the name this process owns.
    PanelTitleService panelTitle(*delegate.menuBarManager());
    if (claim == SingleInstance::Claim::first &&
        !panelTitle.exportOn(QDBusConnection::sessionBus())) {
        qCWarning(AppLogger::lifecycle())
            << "Could not export the panel's title on the session bus";
    }
    // A word to the user where no panel shows the speed.
    SystemActionNotifier notifier;
    NoPanelNotice noPanel([&] { return delegate.menuBarManager()->isOnAPanel(); },
                          *delegate.settingsManager(), notifier,
                          NoPanelNotice::remedyForThisSession());
    noPanel.start();
    if (line.activity) {
        delegate.showActivityWindow();
    }
    return application.exec();
}

// The status line is a program of its own that links no graphical library; this process becomes
// it, so a bar that started `nimbrel --status-line` keeps the process it started.
int execStatusLine(const CommandLine& line)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "nimbrel: cannot find its own program file: %s\n",
                     std::strerror(errno));
        return 1;
    }
    std::string program(self, static_cast<size_t>(length));
    program = program.substr(0, program.rfind('/') + 1) + "nimbrel-status-line";
    std::vector<std::string> options;
    if (line.usage) {
        options.emplace_back("--usage");
    }
    if (line.apps) {
        options.emplace_back("--apps");
    }
    if (line.json) {
        options.emplace_back("--json");
    }
    if (line.fixedWidth) {
        options.emplace_back("--fixed-width");
    }
    if (line.sparkline) {
        options.emplace_back("--sparkline");
    }
    if (line.interfaceName) {
        options.emplace_back("--interface=" + *line.interfaceName);
    }
    std::vector<char*> arguments{program.data()};
    for (std::string& option : options) {
        arguments.push_back(option.data());
    }
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "nimbrel: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

// Puts this build's widget for the desktop among the user's, when the desktop has one, and turns
// it on; what happened goes to the terminal.
int installPanelWidget(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const PanelWidgetInstaller installer = PanelWidgetInstaller::forThisSession();
    if (installer.desktop() == PanelWidgetInstaller::Desktop::other) {
        std::fputs("nimbrel: Nimbrel has a widget of its own for GNOME Shell and Plasma only; "
                   "elsewhere its status item shows in the panel\n",
                   stderr);
        return 1;
    }
    if (installer.desktop() == PanelWidgetInstaller::Desktop::plasma &&
        qEnvironmentVariable("KDE_SESSION_VERSION") == QStringLiteral("5")) {
        std::fputs("nimbrel: Plasma 5 cannot load Nimbrel's widget; its system tray shows the "
                   "speed painted into Nimbrel's icon\n",
                   stderr);
        return 1;
    }
    if (installer.canInstall()) {
        if (const auto problem = installer.install()) {
            std::fprintf(stderr, "nimbrel: %s\n", problem->c_str());
            return 1;
        }
        std::printf("Installed Nimbrel's widget in %s\n", installer.userCopy().c_str());
    } else if (!installer.installedCopy()) {
        std::fputs("nimbrel: Nimbrel's widget for this desktop is neither installed nor in this "
                   "build\n",
                   stderr);
        return 1;
    }
    std::printf("%s\n", PanelWidgetSwitch::turnOn(installer.desktop()).message.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    using Program = CommandLine::Program;
    const CommandLine line =
        CommandLine::parse(Program::panel, std::span<const char* const>(argv + 1, argv + argc));
    if (const auto status = line.answerWithoutRunning(stdout, stderr)) {
        return *status;
    }
    if (line.installPanelWidget) {
        return installPanelWidget(argc, argv);
    }
    return line.statusLine || line.usage || line.apps ? execStatusLine(line)
                                                      : runPanel(argc, argv, line);
}
