#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix, as a packager or `cmake --install` would, and checks
# what landed there: every file in its place, the menu entry, the metainfo and the manual pages
# through their validators, the status line started from the installed tree, and the panel
# program finding its documents and icons there (read over AT-SPI, see settings-at-spi.sh).
#
# Usage: installed-tree.sh <build folder> <source folder>
# Exits 77 (skipped) when a tool is missing outside CI; in CI a missing tool is a failure.
set -euo pipefail
build=$1
source=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/../support/end-to-end.sh"

missing=()
for tool in cmake desktop-file-validate appstreamcli groff python3; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
skip_if_missing "${missing[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"
id=com.quorvane.Nimbrel
for file in bin/nimbrel bin/nimbrel-status-line \
    "share/applications/$id.desktop" "share/dbus-1/services/$id.service" \
    "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" \
    "share/icons/hicolor/symbolic/apps/$id-symbolic.svg" \
    share/man/man1/nimbrel.1.gz share/man/man1/nimbrel-status-line.1.gz \
    share/doc/nimbrel/LICENSE share/doc/nimbrel/copyright share/doc/nimbrel/README.md \
    share/nimbrel/AppLogo.png share/nimbrel/Documentation/SETUP_GUIDE.md \
    share/nimbrel/Documentation/USAGE_GUIDE.md \
    share/nimbrel/Documentation/TERMS_AND_CONDITIONS.md \
    share/nimbrel/Documentation/PRIVACY_POLICY.md; do
    [ -s "$prefix/$file" ] || fail "nothing installed at $file"
done
# The GNOME Shell extension, with the entry file for the shell here: its metadata names this
# shell's version.
extension=share/gnome-shell/extensions/nimbrel@quorvane.com
for file in metadata.json extension.js stylesheet.css; do
    [ -s "$prefix/$extension/$file" ] || fail "nothing installed at $extension/$file"
done
if command -v gnome-shell > /dev/null && [ -s "$prefix/$extension/metadata.json" ]; then
    shell_major=$(gnome-shell --version | grep -o '[0-9][0-9]*' | head -n1)
    python3 - "$prefix/$extension/metadata.json" "$shell_major" << 'PYTHON' \
        || fail "the extension's metadata does not name GNOME Shell $shell_major"
import json, sys
metadata = json.load(open(sys.argv[1]))
sys.exit(0 if metadata["uuid"] == "nimbrel@quorvane.com" and sys.argv[2] in metadata["shell-version"] else 1)
PYTHON
fi
# The Plasma widget, where Plasma 6 can load it (not Debian 12's Plasma 5): a widget package
# whose id is its folder's name.
widget=share/plasma/plasmoids/com.quorvane.nimbrel
if ! grep -qx 'VERSION_ID="12"' /etc/os-release 2> /dev/null; then
    [ -s "$prefix/$widget/contents/ui/main.qml" ] || fail "nothing installed at $widget"
    python3 - "$prefix/$widget/metadata.json" << 'PYTHON' || fail "the widget's metadata is wrong"
import json, sys
metadata = json.load(open(sys.argv[1]))
sys.exit(0 if metadata["KPackageStructure"] == "Plasma/Applet"
         and metadata["KPlugin"]["Id"] == "com.quorvane.nimbrel"
         and metadata["X-Plasma-API-Minimum-Version"] == "6.0" else 1)
PYTHON
fi
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x$size/apps/$id.png"
    if [ ! -s "$png" ]; then
        fail "no ${size}px icon"
    elif ! python3 - "$png" "$size" << 'PYTHON'; then
import struct, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(24)
size = int(sys.argv[2])
sys.exit(0 if head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (size, size) else 1)
PYTHON
        fail "the ${size}px icon is not a ${size}x$size PNG"
    fi
done

# The validators, with every complaint shown.
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx "Exec=$prefix/bin/nimbrel" "$prefix/share/applications/$id.desktop" \
    || fail "the menu entry does not start the installed program"
# The settings window's WM_CLASS is ("nimbrel", "nimbrel"), its Wayland app id the entry's name.
grep -qx "StartupWMClass=nimbrel" "$prefix/share/applications/$id.desktop" \
    || fail "the menu entry does not name the settings window's class"
grep -qx "Exec=$prefix/bin/nimbrel" "$prefix/share/dbus-1/services/$id.service" \
    || fail "the D-Bus service does not start the installed program"
# --no-net: the screenshots and the home page are not fetched.
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" \
    || fail "appstreamcli validate"
for page in nimbrel nimbrel-status-line; do
    complaints=$(gzip -dc "$prefix/share/man/man1/$page.1.gz" | groff -man -ww -z -t 2>&1)
    [ -z "$complaints" ] || fail "groff on $page(1): $complaints"
done
cmp -s "$source/LICENSE" "$prefix/share/doc/nimbrel/LICENSE" || fail "LICENSE differs"

# The installed status line, as a bar starts it: straight, and through the panel program.
for command in "$prefix/bin/nimbrel-status-line --json" "$prefix/bin/nimbrel --status-line --json"; do
    line=$(XDG_DATA_HOME="$scratch/data" timeout 10 $command | head -n1 || true)
    python3 -c 'import json, sys; line = json.loads(sys.argv[1]); assert line["text"].startswith("↓ ")' \
        "$line" 2> /dev/null || fail "$command printed \"$line\""
done
for program in nimbrel nimbrel-status-line; do
    "$prefix/bin/$program" --version | grep -q "0\.\|[0-9]\.[0-9]" || fail "$program --version"
done

# The installed panel program finds its documents, and names its installed icon, which lies
# under a prefix the desktop does not search, by its file.
if [ "${NIMBREL_SKIP_DESKTOP_CHECK:-}" != 1 ]; then
    NIMBREL_EXPECTED_ICON="$prefix/share/icons/hicolor/scalable/apps/$id.svg" \
        "$source/tests/settings/accessibility/settings-at-spi.sh" "$prefix/bin/nimbrel" \
        > "$scratch/at-spi.log" 2>&1 || { cat "$scratch/at-spi.log"; fail "the installed panel program"; }
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the installed tree"
    exit 1
fi
echo "the installed tree is complete and valid"
