# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end test scripts and the benchmark scripts that run real programs.

# skip_if_missing [WHAT...]: with anything missing, reports the test as skipped (exit 77), or in
# CI, where `make test` has installed everything, as failed.
skip_if_missing() {
    [ $# -eq 0 ] && return 0
    echo "skipped: missing $* (make test installs them)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
}

# start_xvfb FIRST [LOG]: an X server of our own, 1024×768, on the first free display number from
# FIRST; sets `display` and `xvfb_pid`, and returns once its socket is there. The socket is a
# file, so programs in other network namespaces reach it too. The caller kills it.
start_xvfb() {
    display=$1
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > "${2:-/dev/null}" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
}

# wait_until TRIES COMMAND...: runs COMMAND every tenth of a second until it succeeds, TRIES times
# at most; fails when it never does.
wait_until() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# start_xvfb_on_free_display SCREEN LOG: an X server of our own with one screen of SCREEN (such as
# 1024x600x24) on a display number it picks itself; sets `display` (":N") and `xvfb_pid`, and
# fails, with the server's LOG shown, when it does not start. The caller kills it.
start_xvfb_on_free_display() {
    local number
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3> "$number" 2> "$2" &
    xvfb_pid=$!
    if ! wait_until 100 test -s "$number"; then
        rm -f "$number"
        cat "$2" >&2
        echo "Xvfb did not start" >&2
        return 1
    fi
    display=":$(head -n1 "$number")"
    rm -f "$number"
}

# start_empty_system_bus SOCKET: desktops ask the system bus for logind, accounts and the like; a
# private one, empty, will do. Sets `system_bus_pid` and DBUS_SYSTEM_BUS_ADDRESS. The caller kills
# it.
start_empty_system_bus() {
    dbus-daemon --session --address="unix:path=$1" --nofork --nopidfile > /dev/null 2>&1 &
    system_bus_pid=$!
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$1"
}

# veth_namespaces INSIDE PEER NETWORK: two network namespaces joined by a veth pair, veth0 in
# INSIDE with NETWORK.1/24 and veth1 in PEER with NETWORK.2/24 (NETWORK such as "10.9.0"), and
# INSIDE's default route leading over it. The caller deletes the namespaces.
# already_told_of_no_panel DATA RUNTIME: Nimbrel, with DATA as its XDG_DATA_HOME and RUNTIME as
# its XDG_RUNTIME_DIR, has already said in this login that nothing shows its speed, and opened its
# settings window for it once: for tests of its windows, which run no panel, and where the window
# opening by itself would come in the way.
already_told_of_no_panel() {
    mkdir -p "$1/nimbrel" "$2/nimbrel"
    echo 1 > "$1/nimbrel/showed-no-panel"
    echo 1 > "$2/nimbrel/said-no-panel"
}

veth_namespaces() {
    ip netns add "$1"
    ip netns add "$2"
    ip -n "$1" link set lo up
    ip -n "$2" link set lo up
    ip -n "$1" link add veth0 type veth peer name veth1 netns "$2"
    ip -n "$1" addr add "$3.1/24" dev veth0
    ip -n "$1" link set veth0 up
    ip -n "$2" addr add "$3.2/24" dev veth1
    ip -n "$2" link set veth1 up
    ip -n "$1" route add default via "$3.2"
}

# in_private_network "$0" "$@": run first thing by a script whose Nimbrel measures the loopback
# interface; as root, runs the script again in a network namespace of its own with its loopback
# up, so that no other program's traffic reaches the rate it reads, and returns once there.
# Without root, reports skipped (CI runs as root).
in_private_network() {
    [ "${NIMBREL_PRIVATE_NETWORK:-}" = 1 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipped: a network namespace of the test's own needs root"
        exit 77
    fi
    exec unshare --net -- env NIMBREL_PRIVATE_NETWORK=1 /bin/bash -c \
        'ip link set lo up && exec "$@"' private-network "$@"
}
