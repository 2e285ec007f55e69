// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TitleWidgetHosts.h"

#include "DesktopControls.h"
#include "MutterScreen.h"
#include "ScreenDriver.h"
#include "support/AsyncTesting.h"

#include <chrono>

#include <QGuiApplication>
#include <QScreen>

namespace nimbrel::testing {

namespace {

using namespace std::chrono_literals;
using namespace desktop;

QRect screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

const QString ownExtension = QStringLiteral("nimbrel@quorvane.com");
const QString appIndicatorExtension = QStringLiteral("ubuntu-appindicators@ubuntu.com");
const QString plasmaWidget = QStringLiteral("com.quorvane.nimbrel");

// Adds Nimbrel's widget to the panel, as "Add Widgets…" does, or takes it away.
bool showPlasmaWidget(bool shown)
{
    const QString script =
        shown ? QStringLiteral("print(panels()[0].addWidget('%1') ? 'added' : '')")
              : QStringLiteral("panels()[0].widgets('%1').forEach(w => w.remove()); "
                               "print('removed')");
    const auto printed = plasmaScript(script.arg(plasmaWidget));
    return printed && !printed->trimmed().isEmpty();
}

} // namespace

const TitleWidgetHost& titleWidgetHost()
{
    static const TitleWidgetHost gnome{
        // As a Wayland compositor, the shell runs before the test, its client.
        .commands = MutterScreen::inUse() ? QList<QStringList>{}
                                          : QList<QStringList>{{QStringLiteral("gnome-shell"),
                                                                QStringLiteral("--x11")}},
        // The right of the top bar, where extensions add their items: clear of the clock in the
        // middle, short of the system menu.
        .area = {screen().width() * 3 / 5, 0, screen().width() * 2 / 5 - 44, 30},
        .menuBelow = true,
        // The script turned the extension on in the private settings. The shell starts in its
        // overview, which hides notifications: the user leaves it once it shows.
        .prepare =
            [] {
                if (!runEventLoopUntil([] { return gnomeOverviewShown().has_value(); }, 30s)) {
                    return false;
                }
                runEventLoopUntil([] { return gnomeOverviewShown() == true; }, 10s);
                // Left during the start-up's animation, the overview comes back at its end.
                return runEventLoopUntil(
                    [] {
                        if (!ScreenDriver::restingGrab(screen(), 4).isNull() &&
                            gnomeOverviewShown() == false) {
                            return true;
                        }
                        ScreenDriver::pressEscape();
                        return false;
                    },
                    30s);
            },
        .showWidget = [](bool shown) { return setGnomeExtension(ownExtension, shown); },
        .showStatusNotifierHost =
            [](bool shown) {
                return setGnomeExtension(appIndicatorExtension, shown);
            }};
    static const TitleWidgetHost plasma{
        .commands = {{QStringLiteral("kded6")},
                     {QStringLiteral("plasmashell"), QStringLiteral("--no-respawn")}},
        // The panel along the bottom, right of the task manager, clear of its top edge, where
        // the shadows of menus fall. Its clock goes, as it changes by itself.
        .area = {screen().width() / 2, screen().height() - 40, screen().width() / 2, 40},
        .menuBelow = false,
        .menuIsWindow = true,
        .prepare =
            [] {
                // The watcher, which a Plasma session's start-up has kded load.
                if (!loadKdedModule(QStringLiteral("statusnotifierwatcher")) ||
                    !runEventLoopUntil([] { return plasmaScript(QStringLiteral("1")).has_value(); },
                                       30s)) {
                    return false;
                }
                return plasmaScript(
                           QStringLiteral("panels()[0].widgets('org.kde.plasma.digitalclock')"
                                          ".forEach(w => w.remove())"))
                           .has_value() &&
                       showPlasmaWidget(true);
            },
        .showWidget = showPlasmaWidget,
        // Plasma's system tray is the host, always there.
        .showStatusNotifierHost =
            [](bool) {
                return true;
            }};
    return qEnvironmentVariable("NIMBREL_PANEL_HOST") == QStringLiteral("kde-widget") ? plasma
                                                                                      : gnome;
}

} // namespace nimbrel::testing
