#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the panel end-to-end test for one host on its own X server and session bus: Xvfb, then
# dbus-run-session with a temporary XDG_CONFIG_HOME (for xfce and mate, a one-panel configuration
# with the indicator plugin or applet; for xfce-tray, with Xfce's own status tray plugin; for
# gnome, the AppIndicator extension turned on; for budgie, a bottom panel with the indicator applet
# and the XEmbed tray, and for budgie-tray the tray alone beside the Ayatana service; for i3bar,
# i3 with one bar and its tray). The test program starts the host's processes and Nimbrel.
#
# gnome-extension, stock GNOME Shell with Nimbrel's own extension (from the folders that
# NIMBREL_GNOME_EXTENSION_MODULES and NIMBREL_GNOME_EXTENSION_LEGACY name) and not the
# AppIndicator one; kde-widget, Plasma 6 with Nimbrel's own widget (from the folder that
# NIMBREL_PLASMA_WIDGET names) among the user's widgets.
# Usage: panel-end-to-end.sh <xfce|xfce-tray|mate|gnome|gnome-extension|kde|kde-widget|lxqt|
#                             cinnamon|budgie|budgie-tray|i3bar|trayer>
#        <test program> <nimbrel program> [the test program's arguments]
# With NIMBREL_PANEL_SCREENSHOT=<file.png> the test keeps a screenshot of the screen with the
# item, and with NIMBREL_PANEL_MENU_SCREENSHOT=<file.png> one with its menu open; on a tray,
# NIMBREL_PANEL_TOOLTIP_SCREENSHOT=<file.png> keeps one with the item's tooltip.
# Exits 77 (skipped) when a tool is missing outside CI; in CI a missing tool is a failure.
set -euo pipefail
host=$1
test_program=$2
nimbrel_program=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/../../../support/end-to-end.sh"
in_private_network "$0" "$@"
indicator_service=/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service
appindicator_extension=/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com

missing=()
tools=(Xvfb dbus-run-session xwininfo xdotool)
case "$host" in
    xfce)
        tools+=(xfce4-panel)
        [ -x "$indicator_service" ] || missing+=("$indicator_service")
        [ -n "$(find /usr/lib -path '*/xfce4/panel/plugins/libindicator-plugin.so' -print -quit)" ] \
            || missing+=("the Xfce indicator plugin")
        ;;
    xfce-tray) tools+=(xfce4-panel) ;;
    mate)
        tools+=(mate-panel)
        [ -x "$indicator_service" ] || missing+=("$indicator_service")
        [ -x /usr/lib/mate-indicator-applet/mate-indicator-applet-complete ] \
            || missing+=("the MATE indicator applet")
        ;;
    gnome)
        tools+=(gnome-shell dbus-daemon)
        [ -f "$appindicator_extension/extension.js" ] || missing+=("GNOME's AppIndicator extension")
        ;;
    gnome-extension)
        tools+=(gnome-shell dbus-daemon)
        [ -f "${NIMBREL_GNOME_EXTENSION_MODULES:-}/metadata.json" ] \
            || missing+=("Nimbrel's extension (NIMBREL_GNOME_EXTENSION_MODULES)")
        ;;
    kde)
        tools+=(plasmashell)
        command -v kded6 > /dev/null || command -v kded5 > /dev/null || missing+=(kded5 or kded6)
        ;;
    kde-widget)
        # Plasma 6's: Plasma 5 cannot load the widget.
        tools+=(plasmashell kded6)
        [ -f "${NIMBREL_PLASMA_WIDGET:-}/metadata.json" ] \
            || missing+=("Nimbrel's Plasma widget (NIMBREL_PLASMA_WIDGET)")
        ;;
    lxqt) tools+=(lxqt-panel) ;;
    cinnamon) tools+=(cinnamon dbus-daemon) ;;
    budgie)
        tools+=(budgie-panel dbus-daemon)
        [ -x "$indicator_service" ] || missing+=("$indicator_service")
        [ -f /usr/lib/budgie-desktop/plugins/appindicator-applet/AppIndicatorApplet.plugin ] \
            || missing+=("Budgie's indicator applet")
        ;;
    budgie-tray)
        tools+=(budgie-panel dbus-daemon)
        [ -x "$indicator_service" ] || missing+=("$indicator_service")
        ;;
    i3bar) tools+=(i3 i3bar) ;;
    trayer) tools+=(trayer) ;;
    *) echo "unknown host $host" >&2; exit 2 ;;
esac
for tool in "${tools[@]}"; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
skip_if_missing "${missing[@]}"

scratch=$(mktemp -d)
xvfb_pid=
system_bus_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
    if [ -n "$system_bus_pid" ]; then kill "$system_bus_pid" 2> /dev/null || true; fi
    # What a desktop portal left mounted there may refuse to go; it is a temporary folder.
    rm -rf "$scratch" 2> /dev/null || true
}
trap cleanup EXIT

mkdir -p "$scratch/config/xfce4/xfconf/xfce-perchannel-xml" "$scratch/runtime"
chmod 700 "$scratch/runtime"
panel_config=xfce4-panel.xml
[ "$host" = xfce-tray ] && panel_config=xfce4-panel-tray.xml
cp "$here/$panel_config" "$scratch/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
# Nimbrel measures the loopback interface of the test's own network namespace, on which the test
# makes its flows.
mkdir -p "$scratch/config/nimbrel" "$scratch/home"
echo '{"measuredInterface": "lo"}' > "$scratch/config/nimbrel/preferences.json"
mkdir -p "$scratch/config/glib-2.0/settings"
cp "$here/settings.keyfile" "$scratch/config/glib-2.0/settings/keyfile"
if [ "$host" = gnome-extension ]; then
    # The entry file for this shell's way of loading extensions, in the user's own folder, and
    # only that extension on.
    shell_major=$(gnome-shell --version | grep -o '[0-9][0-9]*' | head -n1)
    extension=$NIMBREL_GNOME_EXTENSION_MODULES
    [ "$shell_major" -lt 45 ] && extension=$NIMBREL_GNOME_EXTENSION_LEGACY
    mkdir -p "$scratch/data/gnome-shell/extensions"
    cp -r "$extension" "$scratch/data/gnome-shell/extensions/"
    sed -i "s/^enabled-extensions=.*/enabled-extensions=['$(basename "$extension")']/" \
        "$scratch/config/glib-2.0/settings/keyfile"
    # As a GNOME session sets it.
    export XDG_CURRENT_DESKTOP=GNOME
    # Notifications shown as they come, as on a desktop, for the one Nimbrel sends.
    sed -i "s/^show-banners=.*/show-banners=true/" "$scratch/config/glib-2.0/settings/keyfile"
fi
if [ "$host" = kde-widget ]; then
    # Where a user's own widgets go; the test adds it to the panel.
    mkdir -p "$scratch/data/plasma/plasmoids"
    cp -r "$NIMBREL_PLASMA_WIDGET" "$scratch/data/plasma/plasmoids/"
fi
if [ "$host" = budgie-tray ]; then
    sed -i "s/^applets=\['indicators', 'tray'\]/applets=['tray']/" \
        "$scratch/config/glib-2.0/settings/keyfile"
fi
mkdir -p "$scratch/config/i3"
cp "$here/i3.config" "$scratch/config/i3/config"

screen=800x360x24
if [ "$host" = gnome ] || [ "$host" = gnome-extension ] || [ "$host" = cinnamon ] ||
    [ "$host" = budgie ] || [ "$host" = budgie-tray ]; then
    # GNOME Shell, Cinnamon and Budgie's panel want a system bus. They lay out their panels for a
    # screen of a common size, and draw with Mesa's software renderer.
    screen=1024x600x24
    start_empty_system_bus "$scratch/system_bus"
    export LIBGL_ALWAYS_SOFTWARE=1
    # As a display manager sets it: Cinnamon 6.4 exits in a session of no known type.
    export XDG_SESSION_TYPE=x11
fi
if [ "$host" = lxqt ]; then
    # As an LXQt session sets it, so that the panel finds Debian's default configuration.
    screen=1024x600x24
    export XDG_CONFIG_DIRS=/etc/xdg:/usr/share
fi
if [ "$host" = kde ] || [ "$host" = kde-widget ]; then
    screen=1024x600x24
    # Plasma 6 comes with kded6, Plasma 5 with kded5; the test reads the version from here.
    plasma_version=5
    command -v kded6 > /dev/null && plasma_version=6
    export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=$plasma_version
    export LIBGL_ALWAYS_SOFTWARE=1
fi

start_xvfb_on_free_display "$screen" "$scratch/xvfb.log"
export DISPLAY="$display"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 GSETTINGS_BACKEND=keyfile
export NIMBREL_PROGRAM="$nimbrel_program" NIMBREL_INDICATOR_SERVICE="$indicator_service"
export NIMBREL_PANEL_HOST="$host"
unset DBUS_SESSION_BUS_ADDRESS
dbus-run-session -- "$test_program" "${@:4}"
