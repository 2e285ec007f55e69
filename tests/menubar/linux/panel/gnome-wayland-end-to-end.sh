#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the title widget's end-to-end test on GNOME Shell as a Wayland compositor with no monitor
# (`--headless`, one virtual monitor of 1024×600, no Xwayland), with Nimbrel's own extension
# (from the folders that NIMBREL_GNOME_EXTENSION_MODULES and NIMBREL_GNOME_EXTENSION_LEGACY
# name) and not the AppIndicator one, in a session bus of its own. The test, Nimbrel and its
# windows are Wayland clients; the test reads the screen through org.gnome.Shell.Screenshot and
# moves and clicks the pointer through mutter's remote desktop interface, as a screen-sharing
# tool does (NIMBREL_SCREEN=mutter).
#
# Usage: gnome-wayland-end-to-end.sh <test program> <nimbrel program> [the test's arguments]
# With NIMBREL_PANEL_FLOW_SCREENSHOT=<file.png> the test keeps a screenshot of the screen while a
# flow of 1.5 MB/s runs, and with NIMBREL_PANEL_MENU_SCREENSHOT=<file.png> one with its menu open.
# Exits 77 (skipped) when a tool is missing outside CI; in CI a missing tool is a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/../../../support/end-to-end.sh"

if [ "${1:-}" = --session ]; then
    # Inside the private session bus: the shell, then the test once the shell has made its
    # Wayland socket.
    scratch=$2
    shift 2
    gnome-shell --headless --wayland --no-x11 --wayland-display "$WAYLAND_DISPLAY" \
        --virtual-monitor 1024x600 > "$scratch/gnome-shell.log" 2>&1 &
    shell_pid=$!
    trap 'kill $shell_pid 2> /dev/null || true' EXIT
    if ! wait_until 300 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"; then
        cat "$scratch/gnome-shell.log" >&2
        echo "GNOME Shell did not start" >&2
        exit 1
    fi
    status=0
    "$@" || status=$?
    if [ $status -ne 0 ]; then
        tail -n 30 "$scratch/gnome-shell.log" >&2
    fi
    exit $status
fi

test_program=$1
nimbrel_program=$2
in_private_network "$0" "$@"

missing=()
for tool in gnome-shell dbus-run-session dbus-daemon; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
[ -f "${NIMBREL_GNOME_EXTENSION_MODULES:-}/metadata.json" ] \
    || missing+=("Nimbrel's extension (NIMBREL_GNOME_EXTENSION_MODULES)")
skip_if_missing "${missing[@]}"

scratch=$(mktemp -d)
system_bus_pid=
cleanup() {
    if [ -n "$system_bus_pid" ]; then kill "$system_bus_pid" 2> /dev/null || true; fi
    rm -rf "$scratch" 2> /dev/null || true
}
trap cleanup EXIT
mkdir -p "$scratch/config/nimbrel" "$scratch/home" "$scratch/runtime" \
    "$scratch/config/glib-2.0/settings" "$scratch/data/gnome-shell/extensions"
chmod 700 "$scratch/runtime"
# Nimbrel measures the loopback interface of the test's own network namespace, on which the test
# makes its flows.
echo '{"measuredInterface": "lo"}' > "$scratch/config/nimbrel/preferences.json"
cp "$here/settings.keyfile" "$scratch/config/glib-2.0/settings/keyfile"
# The entry file for this shell's way of loading extensions, in the user's own folder, and only
# that extension on.
shell_major=$(gnome-shell --version | grep -o '[0-9][0-9]*' | head -n1)
extension=$NIMBREL_GNOME_EXTENSION_MODULES
[ "$shell_major" -lt 45 ] && extension=$NIMBREL_GNOME_EXTENSION_LEGACY
cp -r "$extension" "$scratch/data/gnome-shell/extensions/"
sed -i "s/^enabled-extensions=.*/enabled-extensions=['$(basename "$extension")']/" \
    "$scratch/config/glib-2.0/settings/keyfile"
# Notifications shown as they come, as on a desktop, for the one Nimbrel sends.
sed -i "s/^show-banners=.*/show-banners=true/" "$scratch/config/glib-2.0/settings/keyfile"
start_empty_system_bus "$scratch/system_bus"

unset DISPLAY DBUS_SESSION_BUS_ADDRESS
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data" GSETTINGS_BACKEND=keyfile
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
export NIMBREL_PROGRAM="$nimbrel_program" NIMBREL_PANEL_HOST=gnome-extension NIMBREL_SCREEN=mutter
# The shell's socket is known before it runs, so that the services the bus starts have it too.
export WAYLAND_DISPLAY=wayland-nimbrel QT_QPA_PLATFORM=wayland
dbus-run-session -- "$0" --session "$scratch" "$test_program" "${@:3}"
