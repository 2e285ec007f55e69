#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# What `make run` asks on Plasma 6 at a terminal (a pseudo-terminal of script(1)), answered as
# a user would: "y" installs this build's widget in the user's data folder with the real
# program; once installed, or once declined, nothing is asked again; away from a terminal,
# nothing is asked.
#
# Usage: offer-panel-widget.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/../support/end-to-end.sh"
command -v script > /dev/null || skip_if_missing script
[ -f "$build/plasma/com.quorvane.nimbrel/metadata.json" ] || skip_if_missing "the build's widget"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# A build folder of its own, for what the offer leaves there, whose program is the build's.
mkdir -p "$scratch/build/src/app"
ln -s "$build/src/app/nimbrel" "$scratch/build/src/app/nimbrel"
# A Plasma 6 session with no widget of Nimbrel's anywhere, and no plasmashell on a bus.
export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=6 XDG_DATA_DIRS="$scratch/system"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data"
unset DBUS_SESSION_BUS_ADDRESS
widget="$scratch/data/plasma/plasmoids/com.quorvane.nimbrel"

# answer ANSWER: the offer at a terminal, answered; what it printed.
answer() {
    printf '%s\n' "$1" | script -qec "$source/scripts/offer-panel-widget $scratch/build" /dev/null
}

said=$(answer n)
[[ $said == *"Install it for you, in $widget?"* ]] || fail "no question: $said"
[ ! -e "$widget" ] || fail "installed after a no"
# (The terminal echoes what is typed, asked or not.)
said=$(answer y)
[[ $said != *"Install it"* ]] || fail "asked again after a no: $said"

rm "$scratch/build/.panel-widget-declined"
said=$(answer y)
[[ $said == *"Installed Nimbrel's widget in $widget"* ]] || fail "not installed on a yes: $said"
cmp -s "$build/plasma/com.quorvane.nimbrel/contents/ui/main.qml" "$widget/contents/ui/main.qml" \
    || fail "the installed widget is not the build's"
said=$(answer y)
[[ $said != *"Install it"* ]] || fail "asked again once installed: $said"

rm -rf "$scratch/data"
said=$(echo y | "$source/scripts/offer-panel-widget" "$scratch/build")
[ -z "$said" ] && [ ! -e "$widget" ] || fail "asked away from a terminal: $said"

[ "$failures" -eq 0 ] || exit 1
echo "the offer asks once, at a terminal, and installs on a yes"
