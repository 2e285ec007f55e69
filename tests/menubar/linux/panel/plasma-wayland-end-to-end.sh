#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Plasma Wayland end-to-end test: KWin's Wayland compositor with plasmashell in it, and
# a session bus of their own. KWin draws its output (software rendering) into a window of an X
# server of the test's own, which stands in for the monitor: the test reads the screen there and
# moves the pointer with xdotool, which KWin takes as its pointer device's input. Plasma and
# Nimbrel are Wayland clients only; nothing of theirs sees the X server.
#
# Usage: plasma-wayland-end-to-end.sh <test program> <nimbrel program>
# With NIMBREL_PANEL_SCREENSHOT=<file.png> the test keeps a screenshot of the screen with the
# item, with NIMBREL_PANEL_FLOW_SCREENSHOT=<file.png> one while a flow of 1.5 MB/s runs, and with
# NIMBREL_PANEL_MENU_SCREENSHOT=<file.png> one with its menu open.
# Exits 77 (skipped) when a tool is missing outside CI; in CI a missing tool is a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/../../../support/end-to-end.sh"


if [ "${1:-}" = --session ]; then
    # Inside the private session bus: the compositor in its window, then the shell in it, then
    # the test, which alone of them sees the X server.
    scratch=$2
    test_program=$3
    x_display=$4
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$x_display" "$scratch/kwin_wayland" \
        --x11-display "$x_display" --width 1024 --height 600 --socket wayland-nimbrel \
        --no-lockscreen --no-global-shortcuts > "$scratch/kwin.log" 2>&1 &
    kwin_pid=$!
    shell_pid=
    trap 'kill $shell_pid $kwin_pid 2> /dev/null || true' EXIT
    if ! wait_until 100 test -S "$XDG_RUNTIME_DIR/wayland-nimbrel"; then
        cat "$scratch/kwin.log" >&2
        echo "KWin did not start" >&2
        exit 1
    fi
    plasmashell --no-respawn > "$scratch/plasmashell.log" 2>&1 &
    shell_pid=$!
    status=0
    DISPLAY="$x_display" QT_QPA_PLATFORM=xcb "$test_program" || status=$?
    if [ $status -ne 0 ]; then
        tail -n 20 "$scratch/kwin.log" "$scratch/plasmashell.log" >&2
    fi
    exit $status
fi

test_program=$1
nimbrel_program=$2
in_private_network "$0" "$@"

missing=()
for tool in kwin_wayland plasmashell dbus-run-session dbus-daemon Xvfb xdotool xwininfo; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
skip_if_missing "${missing[@]}"

scratch=$(mktemp -d)
system_bus_pid=
xvfb_pid=
cleanup() {
    if [ -n "$system_bus_pid" ]; then kill "$system_bus_pid" 2> /dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
    rm -rf "$scratch" 2> /dev/null || true
}
trap cleanup EXIT
mkdir -p "$scratch/config/nimbrel" "$scratch/home" "$scratch/runtime"
# A copy of the compositor, without the file capability Debian gives it (to raise its scheduling
# priority or its limits): where the capability is not in the bounding set, as in containers,
# the original cannot be run at all.
cp "$(command -v kwin_wayland)" "$scratch/kwin_wayland"
chmod 700 "$scratch/runtime"
# Nimbrel measures the loopback interface of the test's own network namespace, on which the test
# makes its flows.
echo '{"measuredInterface": "lo"}' > "$scratch/config/nimbrel/preferences.json"
start_empty_system_bus "$scratch/system_bus"
start_xvfb_on_free_display 1024x600x24 "$scratch/xvfb.log"

plasma_version=5
command -v kded6 > /dev/null && plasma_version=6
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true
export KDE_SESSION_VERSION=$plasma_version LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
export NIMBREL_PROGRAM="$nimbrel_program"
# The compositor's socket is known before it runs: the session bus starts Plasma's services
# (the activity manager, kded) with these, as a Plasma session's start-up gives them.
export WAYLAND_DISPLAY=wayland-nimbrel QT_QPA_PLATFORM=wayland
dbus-run-session -- "$0" --session "$scratch" "$test_program" "$display"
