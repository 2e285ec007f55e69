// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoPanelNotice.h"

#include "base/AppLogger.h"
#include "base/XdgBaseDirectories.h"
#include "menubar/linux/PanelWidgetInstaller.h"
#include "menubar/linux/PanelWidgetSwitch.h"

#include <fstream>
#include <system_error>

#include <QStandardPaths>

namespace nimbrel {

namespace {

// A repeating timer asks whether a panel shows the speed; the first look that finds none raises
// the notice, and later looks only wait for a panel so they can take it down. The banner and its
// button go out through the settings manager, the notification through the notifier, and both
// buttons end in takeRemedy(). Two marker files limit what is repeated: one in the runtime folder
// for the notification, one in the data folder for opening the window at a first start.
constexpr const char* title = "Nimbrel is running, but this desktop shows no status icons.";

std::filesystem::path runtimeMark()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty()
               ? std::filesystem::path()
               : std::filesystem::path(runtime.toStdString()) / "nimbrel" / "said-no-panel";
}

std::filesystem::path firstStartMark()
{
    return XdgBaseDirectories::dataHome() / "nimbrel" / "showed-no-panel";
}

} // namespace

NoPanelNotice::NoPanelNotice(std::function<bool()> isOnAPanel, SettingsManager& settings,
                             ActionNotifying& notifier, Remedy remedy,
                             std::chrono::milliseconds wait)
    : m_isOnAPanel(std::move(isOnAPanel)), m_settings(settings), m_notifier(notifier),
      m_remedy(std::move(remedy))
{
    m_timer.setInterval(wait);
    connect(&m_timer, &QTimer::timeout, this, &NoPanelNotice::look);
}

NoPanelNotice::Remedy NoPanelNotice::remedyForThisSession()
{
    const PanelWidgetInstaller installer = PanelWidgetInstaller::forThisSession();
    const auto desktop = installer.desktop();
    const bool hasWidget = installer.canInstall() || installer.installedCopy().has_value();
    // Holds its own copy of the installer, because the remedy outlives this function. With nothing
    // to install it goes straight to turning the widget on; a failed install returns its problem
    // and turns nothing on.
    const auto act = [installer]() -> std::string {
        if (installer.canInstall()) {
            if (const auto problem = installer.install()) {
                return *problem;
            }
        }
        return PanelWidgetSwitch::turnOn(installer.desktop()).message;
    };
    if (desktop == PanelWidgetInstaller::Desktop::gnome) {
        if (hasWidget) {
            return {
                "Nimbrel's own GNOME Shell extension shows the speed in the top bar: choose "
                "\u201cShow in the top bar\u201d, or turn \u201cNimbrel\u201d on in Extensions.",
                "Show in the top bar", act};
        }
        return {"Install Nimbrel's GNOME Shell extension, which comes with its package, or GNOME's "
                "AppIndicator extension (Debian: gnome-shell-extension-appindicator), and log in "
                "again.",
                {},
                {}};
    }
    // Only the value 5 is turned away here: 6, or an unset variable, still gets the widget. What
    // falls through gets steps with neither label nor action.
    if (desktop == PanelWidgetInstaller::Desktop::plasma &&
        qEnvironmentVariable("KDE_SESSION_VERSION") != QStringLiteral("5") && hasWidget) {
        return {"Add \u201cNimbrel\u201d to the panel from \u201cAdd Widgets\u2026\u201d.",
                "Add to the panel", act};
    }
    return {"Add a system tray or an indicator applet to the panel, or show the speed in a bar "
            "with \u201cnimbrel --status-line\u201d.",
            {},
            {}};
}

void NoPanelNotice::start()
{
    m_timer.start();
}

void NoPanelNotice::look()
{
    if (m_isOnAPanel()) {
        // The looks end here, until start() is called again.
        m_timer.stop();
        if (m_standing) {
            m_standing = false;
            m_settings.panelNotice.set(std::nullopt);
        }
        return;
    }
    // The timer keeps running while the notice stands, to catch a panel that turns up later: with
    // the default wait of 10 seconds, one that appears after 12 takes the banner down at the look
    // after 20.
    if (m_standing) {
        return;
    }
    m_standing = true;
    qCWarning(AppLogger::menuBar()) << title << m_remedy.steps.c_str();
    m_settings.panelNotice.set(PanelNotice{title, m_remedy.steps, m_remedy.actionLabel});
    m_settings.onPanelNoticeAction = [this] {
        takeRemedy();
    };
    if (markFirst(runtimeMark())) {
        // With no notification shown, the settings window carries the message instead, since the
        // banner is already set.
        const auto done = [this](bool delivered) {
            if (!delivered) {
                m_settings.showSettingsWindow();
            }
        };
        std::optional<ActionNotifying::Action> action;
        if (!m_remedy.actionLabel.empty()) {
            // The window shows what came of it.
            action = ActionNotifying::Action{m_remedy.actionLabel, [this] {
                                                 takeRemedy();
                                                 m_settings.showSettingsWindow();
                                             }};
        }
        m_notifier.notify(title, m_remedy.steps, std::move(action), done);
    }
    if (markFirst(firstStartMark())) {
        m_settings.showSettingsWindow();
    }
}

void NoPanelNotice::takeRemedy()
{
    // The notification's button may be pressed after a panel has appeared; m_standing is false by
    // then, so the remedy is not run and no banner comes back.
    if (!m_remedy.act || !m_standing) {
        return;
    }
    // What happened takes the steps' place; the banner goes once the panel shows the speed.
    m_settings.panelNotice.set(PanelNotice{title, m_remedy.act(), {}});
}

bool NoPanelNotice::markFirst(const std::filesystem::path& file)
{
    // Without a folder there is nowhere to remember, so each call counts as the first.
    if (file.empty()) {
        return true;
    }
    // Errors are not reported: a failed check counts as unmarked, and a mark that could not be
    // written makes the next call return true again. Only the file's existence counts, not its
    // content.
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        return false;
    }
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream(file) << "1\n";
    return true;
}

} // namespace nimbrel
