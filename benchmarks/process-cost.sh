#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# What Nimbrel costs while it runs: CPU time per second, context switches per second over all
# threads, and resident memory, for `nimbrel --status-line` and for the panel application, beside
# `ifstat 1` measured in the same run. Each process first settles for 5 s, then is measured over
# DURATION seconds (default 60). The panel application runs with Qt's offscreen platform on a
# private session bus, so it needs no display.
#
# Usage: benchmarks/process-cost.sh [path/to/nimbrel]
set -euo pipefail
nimbrel=${1:-build-bench/src/app/nimbrel}
duration=${DURATION:-60}
settle=5

# Nanoseconds on a CPU, summed over every thread (schedstat is exact; CPU ticks are 10 ms).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { sum += $2 } END { print sum }'; }
rss_kib() { awk '/VmRSS/ { print $2 }' "/proc/$1/status"; }

# measure NAME COMMAND...: one table row.
measure() {
    local name=$1
    shift
    "$@" > /dev/null 2>&1 &
    local pid=$!
    sleep "$settle"
    local cpu0 sw0 cpu1 sw1 rss
    cpu0=$(cpu_ns "$pid")
    sw0=$(switches "$pid")
    sleep "$duration"
    cpu1=$(cpu_ns "$pid")
    sw1=$(switches "$pid")
    rss=$(rss_kib "$pid")
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    awk -v n="$name" -v c=$((cpu1 - cpu0)) -v s=$((sw1 - sw0)) -v r="$rss" -v d="$duration" \
        'BEGIN { printf "%s\t%.3f\t%.2f\t%.1f\n", n, c / 1e6 / d, s / d, r / 1024 }'
}

# The panel application's private session bus.
read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' ')
trap 'kill "$bus_pid" 2> /dev/null || true' EXIT

echo -e "process\tCPU ms per s\tcontext switches per s\tresident MB"
measure "ifstat 1" ifstat 1
measure "nimbrel --status-line" "$nimbrel" --status-line
measure "nimbrel (panel)" env DBUS_SESSION_BUS_ADDRESS="$bus_address" DISPLAY=:0 \
    QT_QPA_PLATFORM=offscreen "$nimbrel"
