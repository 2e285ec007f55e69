#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs Nimbrel on its own X server and session bus with the accessibility bus switched on, as a
# screen reader switches it on; opens the settings window by starting Nimbrel a second time, as a
# user would; then reads and uses the window over AT-SPI (settings_at_spi.py).
#
# Usage: settings-at-spi.sh <nimbrel program>
# With NIMBREL_EXPECTED_ICON set, the startup entry that the "Launch at Login" switch writes must
# name that icon.
# Exits 77 (skipped) when a tool is missing outside CI; in CI a missing tool is a failure.
set -euo pipefail
nimbrel_program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/../../support/end-to-end.sh"

missing=()
for tool in Xvfb dbus-run-session gdbus /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2> /dev/null \
    || missing+=("Python's AT-SPI bindings (python3-gi, gir1.2-atspi-2.0)")
skip_if_missing "${missing[@]}"

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

start_xvfb 140 "$scratch/xvfb.log"

mkdir -p "$scratch/config/nimbrel" "$scratch/runtime" "$scratch/home"
chmod 700 "$scratch/runtime"
cat > "$scratch/config/nimbrel/preferences.json" << 'JSON'
{"displayMode": "singleDirectionManual", "manualDirection": "upload",
 "singleDirectionArrowStyle": "withoutArrows"}
JSON

# A usage history of a known size: today's, yesterday's and the month's figures the Usage tab
# must read. Without counter marks the running program credits nothing before its own first
# reading, so only the machine's traffic during the test adds to it (far below the rounding).
mkdir -p "$scratch/data/nimbrel"
chmod 700 "$scratch/data/nimbrel"
/usr/bin/python3 - "$scratch/data/nimbrel/usage.sqlite3" << 'PYTHON'
import datetime, sqlite3, sys
today = datetime.date.today()
yesterday = today - datetime.timedelta(days=1)
database = sqlite3.connect(sys.argv[1])
for table in ("hours", "days", "months"):
    database.execute(f"CREATE TABLE {table} (period TEXT NOT NULL, interface TEXT NOT NULL, "
                     "download INTEGER NOT NULL, upload INTEGER NOT NULL, "
                     "PRIMARY KEY (period, interface)) WITHOUT ROWID")
rows = [(today, "eth9", 1_234_000_000, 5_000_000), (yesterday, "eth9", 2_000_000, 45_600_000)]
for day, interface, download, upload in rows:
    database.execute("INSERT INTO hours VALUES (?, ?, ?, ?)",
                     (f"{day.isoformat()}T10", interface, download, upload))
    database.execute("INSERT INTO days VALUES (?, ?, ?, ?)",
                     (day.isoformat(), interface, download, upload))
    database.execute("INSERT INTO months VALUES (?, ?, ?, ?) ON CONFLICT (period, interface) DO "
                     "UPDATE SET download = download + excluded.download, "
                     "upload = upload + excluded.upload",
                     (day.isoformat()[:7], interface, download, upload))
database.commit()
PYTHON
chmod 600 "$scratch/data/nimbrel/usage.sqlite3"

# Away from the source tree, where the documents would be found whatever the program's place.
cd "$scratch"
export DISPLAY=":$display" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/data"
already_told_of_no_panel "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb NIMBREL_PROGRAM="$nimbrel_program" HERE="$here" SCRATCH="$scratch"
# As root, in a mount namespace of its own, so that the check can make the preferences' folder
# read-only for a while (root writes through permissions, not through a read-only mount).
private_mounts=()
if [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2> /dev/null; then
    private_mounts=(unshare --mount --propagation private)
    export NIMBREL_PRIVATE_MOUNTS=1
fi
"${private_mounts[@]}" dbus-run-session -- bash -c '
    set -euo pipefail
    # What a screen reader does when it starts: the accessibility bus comes up (activated on the
    # session bus) and says a screen reader is running.
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled \
        "<true>" > /dev/null
    "$NIMBREL_PROGRAM" > "$SCRATCH/nimbrel.log" 2>&1 &
    nimbrel=$!
    sleep 2
    # A second start opens the running program'"'"'s settings window.
    "$NIMBREL_PROGRAM" >> "$SCRATCH/nimbrel.log" 2>&1 || true
    status=0
    /usr/bin/python3 "$HERE/settings_at_spi.py" "$XDG_CONFIG_HOME/nimbrel/preferences.json" \
        || status=$?
    kill "$nimbrel" 2> /dev/null || true
    wait "$nimbrel" 2> /dev/null || true
    # The startup entry the switch wrote names the icon the program found.
    entry="$XDG_CONFIG_HOME/autostart/nimbrel.desktop"
    if [ -n "${NIMBREL_EXPECTED_ICON:-}" ]; then
        icon=$(sed -n "s/^Icon=//p" "$entry")
        if [ "$icon" != "$NIMBREL_EXPECTED_ICON" ]; then
            echo "FAIL: the startup entry names the icon \"$icon\", not \"$NIMBREL_EXPECTED_ICON\""
            status=1
        fi
    fi
    if [ "$status" -ne 0 ]; then
        echo "--- nimbrel log"; cat "$SCRATCH/nimbrel.log"
    fi
    exit "$status"
'
