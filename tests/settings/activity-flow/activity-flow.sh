#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# The activity window on a real flow: in a private network namespace whose default route leads
# over a veth pair, Nimbrel runs on an X server of its own with a tray (trayer), its window
# opened with --activity and driven over AT-SPI, while a flow of 2 Mbit/s and then 12 Mbit/s
# comes in from the other end (activity_flow.py). The graph must show the step, and the icon in
# the tray the graph behind the speed.
#
# Usage: activity-flow.sh <nimbrel program>
# With NIMBREL_ACTIVITY_FLOW_SCREENSHOT=<file.png> the window is kept there, and with
# NIMBREL_ACTIVITY_TRAY_SCREENSHOT=<file.png> the tray.
# Needs root, for the network namespaces; without it, and when a tool is missing outside CI, it
# exits 77 (skipped) and says why.
set -euo pipefail
nimbrel_program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/../../support/end-to-end.sh"

if [ "$(id -u)" != 0 ]; then
    echo "skipped: needs root, for a private network namespace"
    exit 77
fi
missing=()
for tool in Xvfb trayer dbus-run-session gdbus ip /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); gi.require_version("Gdk", "3.0")' \
    2> /dev/null || missing+=("Python's AT-SPI and GDK bindings (python3-gi, gir1.2-atspi-2.0, gir1.2-gtk-3.0)")
skip_if_missing "${missing[@]}"

scratch=$(mktemp -d)
inside=nimbrel-activity-$$
peer=nimbrel-activity-peer-$$
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    ip netns del "$inside" 2> /dev/null || true
    ip netns del "$peer" 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

veth_namespaces "$inside" "$peer" 10.11.0

start_xvfb 150 "$scratch/xvfb.log"
pids+=($xvfb_pid)
DISPLAY=":$display" trayer --edge top --align right --widthtype request --height 32 \
    > /dev/null 2>&1 &
pids+=($!)

mkdir -p "$scratch/config/nimbrel" "$scratch/data" "$scratch/runtime" "$scratch/home"
chmod 700 "$scratch/runtime"
# In bits, as the flow's rates are given; the speed painted into the tray's icon, with the graph.
cat > "$scratch/config/nimbrel/preferences.json" << 'JSON'
{"speedUnit": "bits", "panelPresentation": "speedInIcon", "speedGraphInIcon": true}
JSON

# Some days of the last month, for the chart of the days: 1 GB ten days ago, the most.
mkdir -p "$scratch/data/nimbrel"
chmod 700 "$scratch/data/nimbrel"
/usr/bin/python3 - "$scratch/data/nimbrel/usage.sqlite3" << 'PYTHON'
import datetime, sqlite3, sys
today = datetime.date.today()
database = sqlite3.connect(sys.argv[1])
for table in ("hours", "days", "months"):
    database.execute(f"CREATE TABLE {table} (period TEXT NOT NULL, interface TEXT NOT NULL, "
                     "download INTEGER NOT NULL, upload INTEGER NOT NULL, "
                     "PRIMARY KEY (period, interface)) WITHOUT ROWID")
for back, megabytes in ((1, 420), (2, 310), (4, 650), (7, 200), (10, 1000), (13, 380), (20, 540)):
    day = today - datetime.timedelta(days=back)
    row = (day.isoformat(), "veth0", megabytes * 1_000_000, megabytes * 40_000)
    database.execute("INSERT INTO hours VALUES (?, ?, ?, ?)", (row[0] + "T12",) + row[1:])
    database.execute("INSERT INTO days VALUES (?, ?, ?, ?)", row)
    database.execute("INSERT INTO months VALUES (?, ?, ?, ?) ON CONFLICT (period, interface) DO "
                     "UPDATE SET download = download + excluded.download, "
                     "upload = upload + excluded.upload", (row[0][:7],) + row[1:])
database.commit()
PYTHON
chmod 600 "$scratch/data/nimbrel/usage.sqlite3"

cd "$scratch"
export DISPLAY=":$display" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM=xcb
export NIMBREL_PROGRAM="$nimbrel_program" HERE="$here" SCRATCH="$scratch" PEER="$peer"
ip netns exec "$inside" dbus-run-session -- bash -c '
    set -euo pipefail
    # The accessibility bus comes up as a screen reader brings it up.
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled \
        "<true>" > /dev/null
    "$NIMBREL_PROGRAM" --activity > "$SCRATCH/nimbrel.log" 2>&1 &
    nimbrel=$!
    status=0
    /usr/bin/python3 "$HERE/activity_flow.py" 10.11.0.1 "$PEER" || status=$?
    kill "$nimbrel" 2> /dev/null || true
    wait "$nimbrel" 2> /dev/null || true
    if [ "$status" -ne 0 ]; then
        echo "--- nimbrel log"; cat "$SCRATCH/nimbrel.log"
    fi
    exit "$status"
'
