#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# What the settings window (or, with "activity", the activity window) leaves behind in the panel
# application: its resident memory before the window first opens, while it is open, and each
# second for 30 s after the user closes it (Escape, typed through the X test extension), over
# ROUNDS openings (default 3). A second start opens the window, as a user's does: `nimbrel` for
# Settings, `nimbrel --activity` for the activity window. Prints each as a
# ratio to the memory before the first opening; the goal is at most 1.10 within 30 s of closing.
# Runs on its own X server and session bus, with no panel, so the panel application keeps no item
# on screen: the leanest case, which any leftover shows most.
#
# Usage: benchmarks/settings-memory.sh [path/to/nimbrel [settings|activity]]
set -euo pipefail
# shellcheck source=/dev/null
. "$(dirname "$0")/../tests/support/end-to-end.sh"
nimbrel=$(realpath "${1:-build-bench/src/app/nimbrel}")
case "${2:-settings}" in
    settings) title="Nimbrel Settings" opening="" ;;
    activity) title="Nimbrel Activity" opening="--activity" ;;
    *) echo "settings-memory: no window \"$2\"" >&2; exit 2 ;;
esac
rounds=${ROUNDS:-3}
for tool in Xvfb xdotool dbus-run-session; do
    command -v "$tool" > /dev/null || { echo "settings-memory: $tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d)
start_xvfb 150
trap 'kill "$xvfb_pid" 2> /dev/null || true; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime"
chmod 700 "$scratch/runtime"

export DISPLAY=":$display" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/data"
export QT_QPA_PLATFORM=xcb NIMBREL="$nimbrel" ROUNDS="$rounds" TITLE="$title" OPENING="$opening"
dbus-run-session -- bash -c '
    set -euo pipefail
    rss() { awk "/VmRSS/ { print \$2 }" "/proc/$1/status"; }
    ratio() { awk -v a="$1" -v b="$2" "BEGIN { printf \"%.2f\", a / b }"; }
    "$NIMBREL" > /dev/null 2>&1 &
    panel=$!
    sleep 5
    before=$(rss "$panel")
    printf "%-34s %8.1f MB\n" "before the first opening" "$(ratio "$before" 1024)"
    worst=0
    for round in $(seq "$ROUNDS"); do
        # A second start opens the running one'"'"'s window.
        "$NIMBREL" $OPENING > /dev/null 2>&1
        window=$(xdotool search --sync --name "^$TITLE$" | head -n 1)
        sleep 3
        open=$(rss "$panel")
        xdotool windowfocus --sync "$window" key Escape
        lowest=$open
        for _ in $(seq 30); do
            sleep 1
            now=$(rss "$panel")
            [ "$now" -lt "$lowest" ] && lowest=$now
        done
        after=$now
        printf "%-34s %8.1f MB  %s x\n" "round $round: open" "$(ratio "$open" 1024)" \
            "$(ratio "$open" "$before")"
        printf "%-34s %8.1f MB  %s x\n" "round $round: 30 s after closing" \
            "$(ratio "$after" 1024)" "$(ratio "$after" "$before")"
        worst=$(awk -v a="$after" -v w="$worst" "BEGIN { print (a > w) ? a : w }")
    done
    kill "$panel"
    wait "$panel" 2> /dev/null || true
    verdict=met
    awk -v w="$worst" -v b="$before" "BEGIN { exit !(w / b > 1.10) }" && verdict="NOT met"
    echo "$TITLE, after closing: at most $(ratio "$worst" "$before") x the memory before the first opening (goal 1.10: $verdict)"
'
