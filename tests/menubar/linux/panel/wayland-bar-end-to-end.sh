#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Wayland bar end-to-end test: sway on its headless backend with software rendering,
# waybar with only its tray module, a session bus of their own, and no X server at all. sway
# refuses to run as root, so as root the whole session runs as the unprivileged user nobody, from
# copies of the two programs in a scratch folder that user owns.
#
# Usage: wayland-bar-end-to-end.sh <test program> <nimbrel program>
# With NIMBREL_PANEL_SCREENSHOT=<file.png> the test keeps a picture of the tray with the item, and
# with NIMBREL_PANEL_FLOW_SCREENSHOT=<file.png> one while a flow of 1.5 MB/s runs.
# Exits 77 (skipped) when a tool is missing outside CI; in CI a missing tool is a failure.
set -euo pipefail

if [ "${1:-}" = --session ]; then
    # Inside the private session bus, as the user the session belongs to.
    scratch=$2
    sway --config "$scratch/sway.config" > "$scratch/sway.log" 2>&1 &
    sway_pid=$!
    trap 'kill "$sway_pid" 2> /dev/null || true' EXIT
    for _ in $(seq 100); do
        socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' \
            -print -quit)
        [ -n "$socket" ] && break
        sleep 0.1
    done
    if [ -z "$socket" ]; then
        cat "$scratch/sway.log" >&2
        echo "sway did not start" >&2
        exit 1
    fi
    export WAYLAND_DISPLAY=${socket##*/}
    status=0
    "$scratch/bin/wayland_bar_end_to_end_tests" || status=$?
    [ $status -eq 0 ] || tail -n 20 "$scratch/sway.log" >&2
    exit $status
fi

test_program=$1
nimbrel_program=$2
# shellcheck source=/dev/null
. "$(dirname "$0")/../../../support/end-to-end.sh"
in_private_network "$0" "$@"

missing=()
for tool in sway waybar grim dbus-run-session setpriv; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: missing ${missing[*]} (make test installs them)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch" 2> /dev/null || true' EXIT
mkdir -p "$scratch/bin" "$scratch/home" "$scratch/config/nimbrel" "$scratch/runtime"
# Nimbrel measures the loopback interface of the test's own network namespace, on which the test
# makes its flows.
echo '{"measuredInterface": "lo"}' > "$scratch/config/nimbrel/preferences.json"
cp "$test_program" "$scratch/bin/wayland_bar_end_to_end_tests"
cp "$nimbrel_program" "$scratch/bin/nimbrel"
cp "$0" "$scratch/bin/session.sh"
cat > "$scratch/sway.config" << CONFIG
output HEADLESS-1 resolution 800x360 background #202020 solid_color
exec waybar --config $scratch/waybar.json
CONFIG
cat > "$scratch/waybar.json" << 'CONFIG'
{"layer": "top", "position": "top", "height": 28, "modules-left": ["tray"],
 "tray": {"icon-size": 22, "spacing": 4}}
CONFIG

# A session bus that starts no services: nothing here needs one, and the desktop portals that GTK
# and Qt would otherwise start cannot run in this session anyway.
cat > "$scratch/bus.conf" << 'CONFIG'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG

# The sanitizers' settings of a sanitized build pass through, with a copy of the leak
# suppressions that the unprivileged user can read.
sanitizer_settings=()
for name in ASAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!name:-}" ] && sanitizer_settings+=("$name=${!name}")
done
if [ -n "${LSAN_OPTIONS:-}" ]; then
    suppressions=$(tr ':' '\n' <<< "$LSAN_OPTIONS" | sed -n 's/^suppressions=//p')
    if [ -n "$suppressions" ]; then
        cp "$suppressions" "$scratch/lsan.supp"
        LSAN_OPTIONS=${LSAN_OPTIONS/"$suppressions"/"$scratch/lsan.supp"}
    fi
    sanitizer_settings+=("LSAN_OPTIONS=$LSAN_OPTIONS")
fi

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$scratch"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 700 "$scratch/runtime"
screenshot=${NIMBREL_PANEL_SCREENSHOT:+$scratch/tray.png}
flow_screenshot=${NIMBREL_PANEL_FLOW_SCREENSHOT:+$scratch/tray-flow.png}

status=0
env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
    XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    XDG_DATA_HOME="$scratch/data" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman NO_AT_BRIDGE=1 GTK_USE_PORTAL=0 CI="${CI:-}" \
    NIMBREL_PROGRAM="$scratch/bin/nimbrel" NIMBREL_PANEL_SCREENSHOT="$screenshot" \
    NIMBREL_PANEL_FLOW_SCREENSHOT="$flow_screenshot" \
    "${sanitizer_settings[@]}" "${as_user[@]}" \
    dbus-run-session --config-file="$scratch/bus.conf" -- \
    bash "$scratch/bin/session.sh" --session "$scratch" || status=$?
if [ -n "$screenshot" ] && [ -f "$screenshot" ]; then
    cp "$screenshot" "$NIMBREL_PANEL_SCREENSHOT"
fi
if [ -n "$flow_screenshot" ] && [ -f "$flow_screenshot" ]; then
    cp "$flow_screenshot" "$NIMBREL_PANEL_FLOW_SCREENSHOT"
fi
exit $status
