#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# What Nimbrel costs in the busy case, beside `ifstat 1` and a minimal sampler measured at the
# same time: in a private network namespace whose default route leads over a veth pair, a flow of
# about 1 Mbit/s changes the title every second (benchmarks/SteadyFlow.cpp). Side by side run
# ifstat, the minimal sampler, the same sampler on Qt's event loop, `nimbrel --status-line`
# twice, and the panel application five times, on an X server of its own that runs an XEmbed
# system tray (trayer): four times on a private session bus with a status-notifier watcher,
# twice showing the speed as its label (the label path), once with its activity window open on
# the 10-minute graph as well, and once painting it into its icon,
# which the watcher reads back after each change (the painted icon), and once on a bus without a
# watcher (the tray fallback, which paints the title into the tray). Each records its usage in a
# data folder of its own, but for one status line and one label path that find the recorder's
# lock taken and only read the totals ("not recording"): the difference is what recording
# costs, one write a minute included. Which of each pair records changes from round to round:
# a process's place among the others (when it wakes, where its output goes) moves its reading by
# more than recording does, and over an even number of rounds each place has been both. The five programs that print lines each print into a
# pipe, as into a bar, read by a `cat` of its own. Each settles for 5 s, then is measured over
# DURATION seconds (default 60): CPU time and context switches per second over all its threads,
# resident and proportional memory, threads. ROUNDS rounds (default 2) are printed one by one,
# as the machine may be busy with other work, and then the CPU time of all rounds together. Then
# the status line's start-up: its first line, and its first line with a measured rate, against
# the minimal sampler's first line (after its first second), each the median of 5 starts.
#
# Needs root, for the network namespaces.
# Usage: benchmarks/process-cost.sh [build folder, default build-bench]
set -euo pipefail
# shellcheck source=/dev/null
. "$(dirname "$0")/../tests/support/end-to-end.sh"
build=$(realpath "${1:-build-bench}")
duration=${DURATION:-60}
rounds=${ROUNDS:-2}
settle=5
nimbrel=$build/src/app/nimbrel
status_line=$build/src/app/nimbrel-status-line
tools=$build/benchmarks
if [ "$(id -u)" != 0 ]; then
    echo "process-cost: needs root, for a private network namespace" >&2
    exit 1
fi
for tool in ifstat Xvfb trayer; do
    command -v "$tool" > /dev/null || { echo "process-cost: $tool is missing" >&2; exit 1; }
done

here=nimbrel-bench-$$
peer=nimbrel-peer-$$
scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    ip netns del "$here" 2> /dev/null || true
    ip netns del "$peer" 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

veth_namespaces "$here" "$peer" 10.9.0
# A plain command, not a function, so that a program started with & is the process measured.
inside=(ip netns exec "$here")

"${inside[@]}" "$tools/steady_flow" 10.9.0.1 "/run/netns/$peer" &
pids+=($!)

start_xvfb 160
pids+=($xvfb_pid)
DISPLAY=":$display" trayer --edge top --align right --widthtype request --height 24 \
    > /dev/null 2>&1 &
pids+=($!)

# A session bus started inside the namespace, where its clients run.
bus() {
    "${inside[@]}" dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' '
}
read -r watched_bus watched_bus_pid < <(bus)
read -r painted_bus painted_bus_pid < <(bus)
read -r bare_bus bare_bus_pid < <(bus)
read -r quiet_bus quiet_bus_pid < <(bus)
read -r activity_bus activity_bus_pid < <(bus)
pids+=("$watched_bus_pid" "$painted_bus_pid" "$bare_bus_pid" "$quiet_bus_pid" "$activity_bus_pid")
for watcher_bus in "$watched_bus" "$painted_bus" "$quiet_bus" "$activity_bus"; do
    "${inside[@]}" env DBUS_SESSION_BUS_ADDRESS="$watcher_bus" "$tools/status_notifier_watcher" &
    pids+=($!)
done
sleep 1

# Nanoseconds on a CPU, summed over every thread (schedstat is exact; CPU ticks are 10 ms).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
# All context switches, then the voluntary ones alone (the program's own waits; the others are
# preemptions, such as by the reader its line wakes).
switches() {
    cat /proc/"$1"/task/*/status |
        awk '/ctxt_switches/ { sum += $2 } /^voluntary/ { own += $2 } END { print sum, own }'
}
memory_kib() { awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print r, p }' "/proc/$1/smaps_rollup"; }
threads() { ls "/proc/$1/task" | wc -l; }

# One panel shows the speed as its label, one paints it into its icon, which the watcher reads
# after each change as an icon-only panel does.
mkdir -p "$scratch/watched/nimbrel" "$scratch/painted/nimbrel" "$scratch/bare" "$scratch/quiet/nimbrel" \
    "$scratch/activity/nimbrel"
echo '{"panelPresentation": "speedAsText"}' > "$scratch/watched/nimbrel/preferences.json"
echo '{"panelPresentation": "speedInIcon"}' > "$scratch/painted/nimbrel/preferences.json"
echo '{"panelPresentation": "speedAsText"}' > "$scratch/quiet/nimbrel/preferences.json"
# A label path with the activity window open on its 10-minute graph, as `--activity` opens it.
echo '{"panelPresentation": "speedAsText"}' > "$scratch/activity/nimbrel/preferences.json"
panel=(env -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$nimbrel")
# Each records the usage into a folder of its own, as a user's one process does; the two "not
# recording" ones find the recorder's lock taken, as every process but the recorder does, and
# only read the totals.
for data in line line-quiet watched quiet painted bare activity; do mkdir -p "$scratch/data/$data/nimbrel"; done

# round SWAP: with SWAP 1, the second status line and the second label path record and the first
# ones do not; with 0 the other way round.
round() {
    local recording="" quiet=", not recording" first_line second_line first_panel second_panel
    if [ "$1" = 1 ]; then
        first_line=$quiet second_line=$recording first_panel=$quiet second_panel=$recording
        locked=(line watched)
    else
        first_line=$recording second_line=$quiet first_panel=$recording second_panel=$quiet
        locked=(line-quiet quiet)
    fi
    local holders=() data locked
    for data in "${locked[@]}"; do
        (exec 9> "$scratch/data/$data/nimbrel/usage.sqlite3.lock" && flock 9 && exec sleep infinity) &
        holders+=($!)
    done
    pids+=("${holders[@]}")
    local names=("ifstat 1" "minimal sampler" "minimal sampler on Qt's event loop"
                 "nimbrel --status-line$first_line" "nimbrel --status-line$second_line"
                 "nimbrel, label path$first_panel" "nimbrel, label path$second_panel"
                 "nimbrel, painted icon" "nimbrel, tray fallback"
                 "nimbrel, label path with the activity window open" "bus daemon, label path"
                 "bus daemon, painted icon" "bus daemon, tray fallback")
    local started=()
    # Each writes into a pipe, so that all five pay the same for a line: written into a file, a
    # line costs its writer the file system's work (about 0.1× ifstat's CPU time on ext4), and
    # into /dev/null nothing. The process substitution leaves $! the measured program.
    "${inside[@]}" ifstat 1 > >(exec cat > /dev/null) 2> /dev/null &
    started+=($!)
    "${inside[@]}" "$tools/minimal_sampler" > >(exec cat > /dev/null) 2> /dev/null &
    started+=($!)
    "${inside[@]}" "$tools/minimal_qt_sampler" > >(exec cat > /dev/null) 2> /dev/null &
    started+=($!)
    "${inside[@]}" env XDG_DATA_HOME="$scratch/data/line" "$status_line" \
        > >(exec cat > "$scratch/lines") 2> /dev/null &
    started+=($!)
    "${inside[@]}" env XDG_DATA_HOME="$scratch/data/line-quiet" "$status_line" \
        > >(exec cat > /dev/null) 2> /dev/null &
    started+=($!)
    "${inside[@]}" env DBUS_SESSION_BUS_ADDRESS="$watched_bus" XDG_CONFIG_HOME="$scratch/watched" \
        XDG_DATA_HOME="$scratch/data/watched" "${panel[@]}" > /dev/null 2>&1 &
    started+=($!)
    "${inside[@]}" env DBUS_SESSION_BUS_ADDRESS="$quiet_bus" XDG_CONFIG_HOME="$scratch/quiet" \
        XDG_DATA_HOME="$scratch/data/quiet" "${panel[@]}" > /dev/null 2>&1 &
    started+=($!)
    "${inside[@]}" env DBUS_SESSION_BUS_ADDRESS="$painted_bus" XDG_CONFIG_HOME="$scratch/painted" \
        XDG_DATA_HOME="$scratch/data/painted" "${panel[@]}" > /dev/null 2>&1 &
    started+=($!)
    "${inside[@]}" env DBUS_SESSION_BUS_ADDRESS="$bare_bus" XDG_CONFIG_HOME="$scratch/bare" \
        XDG_DATA_HOME="$scratch/data/bare" "${panel[@]}" > /dev/null 2>&1 &
    started+=($!)
    "${inside[@]}" env DBUS_SESSION_BUS_ADDRESS="$activity_bus" XDG_CONFIG_HOME="$scratch/activity" \
        XDG_DATA_HOME="$scratch/data/activity" "${panel[@]}" --activity > /dev/null 2>&1 &
    started+=($!)
    pids+=("${started[@]}")
    sleep "$settle"
    # ip netns exec and env hand over to the program itself: each pid is the measured process.
    local measured=("${started[@]}" "$watched_bus_pid" "$painted_bus_pid" "$bare_bus_pid")
    local before=() i
    for i in "${!measured[@]}"; do
        before+=("$(cpu_ns "${measured[$i]}") $(switches "${measured[$i]}")")
    done
    local lines_before
    lines_before=$(wc -l < "$scratch/lines")
    sleep "$duration"
    local rows=()
    for i in "${!measured[@]}"; do
        rows+=("${names[$i]}|${before[$i]}|$(cpu_ns "${measured[$i]}") $(switches "${measured[$i]}")|$(memory_kib "${measured[$i]}")|$(threads "${measured[$i]}")")
    done
    local titles=$(($(wc -l < "$scratch/lines") - lines_before))
    for pid in "${started[@]}" "${holders[@]}"; do kill "$pid" 2> /dev/null || true; done
    for pid in "${started[@]}" "${holders[@]}"; do wait "$pid" 2> /dev/null || true; done
    printf '%s\n' "${rows[@]}" | awk -F'|' -v d="$duration" -v titles="$titles" -v totals="$scratch/cpu" '
        {
            split($2, b, " "); split($3, a, " "); split($4, m, " ")
            name[NR] = $1; cpu[NR] = (a[1] - b[1]) / 1e6 / d; sw[NR] = (a[2] - b[2]) / d
            own[NR] = (a[3] - b[3]) / d
            rss[NR] = m[1] / 1024; pss[NR] = m[2] / 1024; th[NR] = $5
            printf "%s|%.6f\n", $1, cpu[NR] >> totals
        }
        END {
            printf "The title changed %.2f times per second.\n\n", titles / d
            print "| Process | CPU ms per s | CPU × ifstat | Context switches per s (own waits) | RSS MB | PSS MB | PSS × ifstat | Threads |"
            print "|---|---|---|---|---|---|---|---|"
            for (i = 1; i <= NR; i++) {
                printf "| %s | %.3f | %.2f | %.2f (%.2f) | %.1f | %.1f | %.2f | %d |\n", name[i],
                       cpu[i], cpu[i] / cpu[1], sw[i], own[i], rss[i], pss[i], pss[i] / pss[1], th[i]
            }
        }'
}

# first_line_ms PATTERN COMMAND...: milliseconds from the start of COMMAND to its first line
# that matches PATTERN (an extended regular expression).
first_line_ms() {
    local pattern=$1 start line elapsed
    shift
    start=$(date +%s%N)
    exec {reader}< <(exec "$@" 2> /dev/null)
    local pid=$!
    while read -r line <&"$reader"; do
        if [[ $line =~ $pattern ]]; then
            elapsed=$((($(date +%s%N) - start) / 1000000))
            break
        fi
    done
    kill "$pid" 2> /dev/null || true
    exec {reader}<&-
    wait "$pid" 2> /dev/null || true
    echo "${elapsed:-timeout}"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

startup() {
    local sampler=() first=() measured=() _
    for _ in 1 2 3 4 5; do
        sampler+=("$(first_line_ms '.' "${inside[@]}" "$tools/minimal_sampler")")
        first+=("$(first_line_ms '.' "${inside[@]}" env XDG_DATA_HOME="$scratch/data/line" "$status_line")")
        # The JSON says the rate as a number; the first one above zero is a measured one.
        measured+=("$(first_line_ms '"downloadBytesPerSecond":[1-9]' "${inside[@]}" env XDG_DATA_HOME="$scratch/data/line" "$status_line" --json)")
    done
    local s f m
    s=$(printf '%s\n' "${sampler[@]}" | median)
    f=$(printf '%s\n' "${first[@]}" | median)
    m=$(printf '%s\n' "${measured[@]}" | median)
    echo "| First line | ms (median of 5) | × minimal sampler |"
    echo "|---|---|---|"
    echo "| minimal sampler, first rate | $s | 1.00 |"
    awk -v s="$s" -v f="$f" -v m="$m" 'BEGIN {
        printf "| nimbrel --status-line, first line | %d | %.2f |\n", f, f / s
        printf "| nimbrel --status-line --json, first measured rate | %d | %.2f |\n", m, m / s
    }'
}

for r in $(seq "$rounds"); do
    echo "## Round $r of $rounds: side by side for $duration s"
    echo
    round $((r % 2 == 0))
    echo
done
# One round's reading moves by more than the differences that matter here; the sum over the
# rounds moves less.
echo "## All rounds together"
echo
awk -F'|' '
    !($1 in cpu) { order[++n] = $1 }
    { cpu[$1] += $2 }
    END {
        print "| Process | CPU × ifstat, all rounds |"
        print "|---|---|"
        for (i = 1; i <= n; i++) printf "| %s | %.2f |\n", order[i], cpu[order[i]] / cpu[order[1]]
        printf "\nRecording the usage costs the status line %+.1f %% and the label path %+.1f %% of their CPU time.\n",
               100 * (cpu["nimbrel --status-line"] / cpu["nimbrel --status-line, not recording"] - 1),
               100 * (cpu["nimbrel, label path"] / cpu["nimbrel, label path, not recording"] - 1)
    }' "$scratch/cpu"
echo
echo "## Start-up"
echo
startup
