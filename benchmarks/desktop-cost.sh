#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# What showing the title costs the whole desktop, by route, in the busy case (a flow whose rate
# changes every second, benchmarks/SteadyFlow.cpp, in a private network namespace): side by
# side, each on an X server, session bus and HOME of its own,
# - GNOME Shell with the AppIndicator extension (the status item's label), and GNOME Shell with
#   Nimbrel's own extension (the title through com.quorvane.Nimbrel.Panel1);
# - Plasma 6 with the status item painted into its system tray's icon, and Plasma 6 with
#   Nimbrel's own widget (Plasma 5 cannot load it: skipped there).
# Each settles for SETTLE seconds (default 20), then the CPU time of the shell, Nimbrel and the
# bus daemon (and kded6 for Plasma, whose watcher it holds) is measured over DURATION seconds
# (default 60); the route of Nimbrel's own widget is given as a ratio to the other.
#
# Needs root, for the network namespaces.
# Usage: benchmarks/desktop-cost.sh [build folder, default build-bench]
set -euo pipefail
here_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here_dir/../tests/support/end-to-end.sh"
build=$(realpath "${1:-build-bench}")
duration=${DURATION:-60}
settle=${SETTLE:-20}
if [ "$(id -u)" != 0 ]; then
    echo "desktop-cost: needs root, for a private network namespace" >&2
    exit 1
fi

here=nimbrel-desk-$$
peer=nimbrel-deskpeer-$$
scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    ip netns del "$here" 2> /dev/null || true
    ip netns del "$peer" 2> /dev/null || true
    rm -rf "$scratch" 2> /dev/null || true
}
trap cleanup EXIT
veth_namespaces "$here" "$peer" 10.9.0
inside=(ip netns exec "$here")
"${inside[@]}" "$build/benchmarks/steady_flow" 10.9.0.1 "/run/netns/$peer" &
pids+=($!)
start_empty_system_bus "$scratch/system_bus"
pids+=("$system_bus_pid")

# cpu_ns PID: the CPU time of all its threads so far, in nanoseconds (0 once it is gone).
cpu_ns() {
    { cat /proc/"$1"/task/*/schedstat 2> /dev/null || true; } |
        awk '{ s += $1 } END { printf "%d", s }'
}

# desktop NAME: a HOME, runtime folder, X server and session bus of its own for NAME; sets
# `home_of[NAME]`, `display_of[NAME]` and `bus_of[NAME]`, `bus_pid_of[NAME]`.
declare -A home_of display_of bus_of bus_pid_of
desktop() {
    local home=$scratch/$1
    mkdir -p "$home/config/glib-2.0/settings" "$home/data" "$home/runtime" "$home/config/nimbrel"
    chmod 700 "$home/runtime"
    cp "$here_dir/../tests/menubar/linux/panel/settings.keyfile" \
        "$home/config/glib-2.0/settings/keyfile"
    start_xvfb_on_free_display 1024x600x24 "$home/xvfb.log"
    pids+=("$xvfb_pid")
    home_of[$1]=$home display_of[$1]=$display
    # The bus starts the services it activates (Plasma's activity manager) in its own
    # environment: that of the desktop, as a session's start-up gives it.
    local address pid session
    session_of "$1"
    read -r address pid < <("${session[@]}" dbus-daemon --session --fork --print-address=1 \
        --print-pid=1 | paste -s -d ' ')
    pids+=("$pid")
    bus_of[$1]=$address bus_pid_of[$1]=$pid
}

# session_of NAME: in `session`, the command that runs what follows it in the namespace, in the
# environment of NAME's session.
session_of() {
    local home=${home_of[$1]}
    session=("${inside[@]}" env -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/config"
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
        DISPLAY="${display_of[$1]}" GSETTINGS_BACKEND=keyfile LIBGL_ALWAYS_SOFTWARE=1
        QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 XDG_SESSION_TYPE=x11 "${extra_env[@]}")
}

# in NAME COMMAND...: COMMAND in NAME's session, in the namespace, started in the background;
# its pid in `started`.
in_desktop() {
    local name=$1 session
    shift
    session_of "$name"
    "${session[@]}" DBUS_SESSION_BUS_ADDRESS="${bus_of[$name]}" "$@" \
        > "${home_of[$name]}/$(basename "$1").log" 2>&1 &
    started=$!
    pids+=("$started")
}

# compare LABEL PIDS LABEL PIDS: the CPU time per second of each group of processes (a quoted
# list of pids, the shell first) over the same DURATION seconds, each process's share, and the
# second group's as a ratio to the first's.
compare() {
    local -a first=($2) second=($4)
    local -A before after
    local pid
    for pid in "${first[@]}" "${second[@]}"; do before[$pid]=$(cpu_ns "$pid"); done
    sleep "$duration"
    for pid in "${first[@]}" "${second[@]}"; do after[$pid]=$(cpu_ns "$pid"); done
    # group LABEL PID...: its line; its total in `total`.
    group() {
        local label=$1 parts=() each
        shift
        total=0
        for pid in "$@"; do
            each=$(((after[$pid] - before[$pid]) / duration / 1000))
            total=$((total + each))
            parts+=("$(tr -d '\0' < "/proc/$pid/comm" 2> /dev/null || echo gone) $each")
        done
        printf '%-40s %7d µs of CPU per second (%s)\n' "$label" "$total" \
            "$(IFS=,; echo "${parts[*]}" | sed 's/,/, /g')"
    }
    local total base
    group "$1" "${first[@]}"
    base=$total
    group "$3" "${second[@]}"
    awk -v a="$base" -v b="$total" -v label="$3" \
        'BEGIN { printf "%s: %.2f× the first\n", label, (a != 0 ? b / a : 0) }'
}

# call NAME ARGS...: a gdbus call on NAME's session bus, inside the namespace, where its
# abstract socket is.
call() {
    local name=$1
    shift
    "${inside[@]}" env DBUS_SESSION_BUS_ADDRESS="${bus_of[$name]}" gdbus call --session "$@" \
        > /dev/null 2>&1
}

# owner_pid NAME BUS_NAME: the pid of the process that owns BUS_NAME on NAME's session bus.
owner_pid() {
    "${inside[@]}" env DBUS_SESSION_BUS_ADDRESS="${bus_of[$1]}" gdbus call --session \
        --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID "$2" | sed 's/.*uint32 \([0-9]*\).*/\1/'
}

# until_answered ARGS...: `call ARGS...` every half second until it succeeds (30 s at most).
until_answered() {
    for _ in $(seq 60); do
        call "$@" && return 0
        sleep 0.5
    done
    echo "desktop-cost: no answer to $*" >&2
    return 1
}

# start_nimbrel NAME...: Nimbrel in each desktop named, their pids in `panels`, then SETTLE
# seconds for each to find its host and the flow to run.
start_nimbrel() {
    local name
    for name in "$@"; do
        in_desktop "$name" "$build/src/app/nimbrel"
        panels+=("$started")
    done
    sleep "$settle"
}

# GNOME Shell: the AppIndicator route against Nimbrel's own extension, side by side.
gnome_pair() {
    local shell_major extension
    shell_major=$(gnome-shell --version | grep -o '[0-9][0-9]*' | head -n1)
    extension=$build/gnome-shell/modules/nimbrel@quorvane.com
    [ "$shell_major" -lt 45 ] && extension=$build/gnome-shell/legacy/nimbrel@quorvane.com
    extra_env=(XDG_CURRENT_DESKTOP=GNOME)
    desktop gnome-appindicator
    desktop gnome-own
    mkdir -p "${home_of[gnome-own]}/data/gnome-shell/extensions"
    cp -r "$extension" "${home_of[gnome-own]}/data/gnome-shell/extensions/"
    sed -i "s/^enabled-extensions=.*/enabled-extensions=['nimbrel@quorvane.com']/" \
        "${home_of[gnome-own]}/config/glib-2.0/settings/keyfile"
    local name shells=()
    panels=()
    # Started one after the other, in the order ORDER names (default the AppIndicator route
    # first); the measurement is of both at once.
    local order=(gnome-appindicator gnome-own)
    [ "${ORDER:-}" = own-first ] && order=(gnome-own gnome-appindicator)
    local -A shell_of
    for name in "${order[@]}"; do
        in_desktop "$name" gnome-shell --x11
        shell_of[$name]=$started
    done
    shells=("${shell_of[gnome-appindicator]}" "${shell_of[gnome-own]}")
    sleep 5
    start_nimbrel gnome-appindicator gnome-own
    compare "GNOME Shell, AppIndicator extension" \
        "${shells[0]} ${panels[0]} ${bus_pid_of[gnome-appindicator]}" \
        "GNOME Shell, Nimbrel's extension" "${shells[1]} ${panels[1]} ${bus_pid_of[gnome-own]}"
}

# Plasma 6: the tray's painted icon against Nimbrel's own widget in the panel, side by side.
plasma_pair() {
    extra_env=(XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=6)
    desktop plasma-tray
    desktop plasma-own
    mkdir -p "${home_of[plasma-own]}/data/plasma/plasmoids"
    cp -r "$build/plasma/com.quorvane.nimbrel" "${home_of[plasma-own]}/data/plasma/plasmoids/"
    local name services=() shells=()
    panels=()
    for name in plasma-tray plasma-own; do
        in_desktop "$name" plasmashell --no-respawn
        shells+=("$started")
    done
    for name in plasma-tray plasma-own; do
        # The watcher, which a Plasma session's start-up has kded load; the bus starts kded.
        until_answered "$name" --dest org.kde.kded6 --object-path /kded \
            --method org.kde.kded6.loadModule statusnotifierwatcher
        services+=("$(owner_pid "$name" org.kde.kded6)")
        until_answered "$name" --dest org.kde.plasmashell --object-path /PlasmaShell \
            --method org.kde.PlasmaShell.evaluateScript "print(1)"
    done
    # Once the shell has laid out its panel: a script's error is the call's.
    if ! until_answered plasma-own --dest org.kde.plasmashell --object-path /PlasmaShell \
        --method org.kde.PlasmaShell.evaluateScript \
        "if (!panels()[0].addWidget('com.quorvane.nimbrel')) throw 'not yet'"; then
        echo "Plasma 6: the shell took no widget of Nimbrel's into its panel here; not measured"
        return 0
    fi
    start_nimbrel plasma-tray plasma-own
    compare "Plasma 6, painted icon in the tray" \
        "${shells[0]} ${services[0]} ${panels[0]} ${bus_pid_of[plasma-tray]}" \
        "Plasma 6, Nimbrel's widget" \
        "${shells[1]} ${services[1]} ${panels[1]} ${bus_pid_of[plasma-own]}"
}

extra_env=()
for tool in Xvfb dbus-daemon gdbus; do
    command -v "$tool" > /dev/null || { echo "desktop-cost: $tool is missing" >&2; exit 1; }
done
echo "The title's route, whole desktop, in the busy case ($duration s each, side by side):"
if command -v gnome-shell > /dev/null; then
    gnome_pair
else
    echo "GNOME Shell: not installed, skipped"
fi
if command -v plasmashell > /dev/null && command -v kded6 > /dev/null; then
    plasma_pair
else
    echo "Plasma 6: not installed (Plasma 5 cannot load the widget), skipped"
fi
