#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Which programs use the connection, on real flows: in a private network namespace whose default
# route leads over a veth pair, `nimbrel --apps --json` runs as an unprivileged user beside three
# programs of that user, each in a cgroup v2 scope of its own as a desktop starts applications:
# two send over TCP at 4 and 1 Mbit/s, one makes 200 short connections, and a UDP flow goes out
# beside them (apps_flow.py checks what the table says).
#
# Usage: apps-flow.sh <nimbrel program> [window]
# With "window", the activity window is opened on an X server of its own instead, and its
# Applications table read over AT-SPI (apps_window.py); NIMBREL_APPS_WINDOW_SCREENSHOT=<file.png>
# keeps the window there.
# Needs root, for the namespaces and the cgroups; without it, and when a tool is missing outside
# CI, it exits 77 (skipped) and says why.
set -euo pipefail
nimbrel_program=$(realpath "$1")
mode=${2:-json}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/../../support/end-to-end.sh"

if [ "$(id -u)" != 0 ]; then
    echo "skipped: needs root, for a private network namespace and cgroups"
    exit 77
fi
missing=()
for tool in ip nsenter setpriv; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
if [ "$mode" = window ]; then
    for tool in Xvfb dbus-run-session gdbus /usr/libexec/at-spi-bus-launcher; do
        command -v "$tool" > /dev/null || missing+=("$tool")
    done
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); gi.require_version("Gdk", "3.0")' \
        2> /dev/null || missing+=("Python's AT-SPI and GDK bindings (python3-gi, gir1.2-atspi-2.0, gir1.2-gtk-3.0)")
fi
skip_if_missing "${missing[@]}"
cgroup_root=$(awk '$9 == "cgroup2" { print $5; exit }' /proc/self/mountinfo)
if [ -z "$cgroup_root" ]; then
    echo "skipped: cgroup v2 is not mounted"
    exit 77
fi

scratch=$(mktemp -d)
chmod 755 "$scratch"
# What nobody runs and reads is copied where nobody may read it: the clone may lie in a folder
# only its owner may enter (root's home).
mkdir -p "$scratch/bin" "$scratch/tests/app"
cp "$nimbrel_program" "$scratch/bin/nimbrel"
# `nimbrel --apps` runs the status-line program beside it.
cp "$(dirname "$nimbrel_program")/nimbrel-status-line" "$scratch/bin/"
nimbrel_program=$scratch/bin/nimbrel
cp -r "$here" "$scratch/tests/app/apps-flow"
cp -r "$here/../../support" "$scratch/tests/support"
here=$scratch/tests/app/apps-flow
inside=nimbrel-apps-$$
peer=nimbrel-apps-peer-$$
cgroups="$cgroup_root/nimbrel-apps-test-$$"
sink=""
xvfb_pid=""
cleanup() {
    [ -n "$sink" ] && kill "$sink" 2> /dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    wait 2> /dev/null || true
    for group in "$cgroups"/*/; do
        [ -d "$group" ] && rmdir "$group" 2> /dev/null || true
    done
    rmdir "$cgroups" 2> /dev/null || true
    ip netns del "$inside" 2> /dev/null || true
    ip netns del "$peer" 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

veth_namespaces "$inside" "$peer" 10.12.0

nsenter --net="/run/netns/$peer" /usr/bin/python3 "$here/sink.py" 10.12.0.2 5001 &
sink=$!

# The scopes a desktop would start the three programs in, and their desktop entries.
mkdir -p "$cgroups" "$scratch/share/applications" "$scratch/config" "$scratch/data"
for scope in app-test-org.example.FourMegabit-1.scope app-test-org.example.OneMegabit-2.scope \
    app-test-org.example.Bursts-3.scope; do
    mkdir "$cgroups/$scope"
done
# Their icons are files, as some applications install them.
for entry in "FourMegabit:four:Four Megabit Sender" "OneMegabit:one:One Megabit Sender" \
    "Bursts:bursts:Burst Maker"; do
    id=${entry%%:*}
    rest=${entry#*:}
    cat > "$scratch/share/applications/org.example.$id.desktop" << DESKTOP
[Desktop Entry]
Type=Application
Name=${rest#*:}
Icon=$here/icons/${rest%%:*}.svg
Exec=true
DESKTOP
done
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
already_told_of_no_panel "$scratch/data" "$scratch/runtime"
chown -R nobody "$scratch/data/nimbrel" "$scratch/runtime/nimbrel"
chown nobody "$scratch/config" "$scratch/data" "$scratch/home" "$scratch/runtime"

if [ "$mode" = window ]; then
    start_xvfb 170 "$scratch/xvfb.log"
    export DISPLAY=":$display" APPS_MODE=window
fi

export NIMBREL_PROGRAM="$nimbrel_program" HERE="$here" SCRATCH="$scratch" INSIDE="$inside"
export CGROUPS="$cgroups"
/usr/bin/python3 "$here/apps_flow.py"
