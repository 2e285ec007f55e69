#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""Opens Nimbrel's activity window while the applications test's programs send, and reads its
Applications table the way a screen reader does, over AT-SPI: the two senders by their desktop
entries' names, busiest first, at their rates, and the rest below them. Runs as the user of the
programs, in their network namespace, on a session bus of its own.

NIMBREL_APPS_WINDOW_SCREENSHOT=<file.png> keeps the window there.
Exits 0 when the table reads as it should, 1 with the reasons otherwise.
"""
import os
import re
import subprocess
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Atspi, Gdk  # noqa: E402

# The shared module is read from the source tree, which is left as it was: no bytecode in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../support"))
from atspi_tree import find_window, wait_for, walk  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)
FOUR, ONE = 500_000, 125_000
UNITS = {"B/s": 1, "KB/s": 1e3, "MB/s": 1e6, "GB/s": 1e9}
failures = []


def check(condition, message):
    print(("ok: " if condition else "FAILED: ") + message, flush=True)
    if not condition:
        failures.append(message)
    return condition


def rate(text):
    found = re.fullmatch(r"([0-9.]+) ([KMG]?B/s)", text or "")
    return float(found.group(1)) * UNITS[found.group(2)] if found else None


# The accessibility bus comes up as a screen reader brings it up.
subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                "org.a11y.Status", "ScreenReaderEnabled", "<true>"],
               check=True, stdout=subprocess.DEVNULL)
nimbrel = subprocess.Popen([os.environ["NIMBREL_PROGRAM"], "--activity"])
try:
    window = find_window("Nimbrel Activity", 20)
    if not check(window is not None, "nimbrel --activity opens its window"):
        sys.exit(1)
    table = next((node for node in walk(window) if node.get_role() == Atspi.Role.TABLE
                  and node.get_name() == "Applications"), None)
    if not check(table is not None, "a table named Applications"):
        sys.exit(1)

    def cells(row):
        return [(table.get_accessible_at(row, column).get_name() or "")
                for column in range(table.get_n_columns())]

    def rows():
        return [cells(row) for row in range(table.get_n_rows())]

    # The senders are found by the next walk of the sockets, within five seconds, and their
    # rates settle in a second or two.
    settled = wait_for(lambda: [row[0] for row in rows()[:2]]
                       == ["Four Megabit Sender", "One Megabit Sender"], 20)
    check(settled, "the two senders, busiest first (%r)" % rows())
    wait_for(lambda: False, 3)
    shown = rows()
    print("the table:", shown)
    headers = [table.get_column_header(column).get_name()
               for column in range(table.get_n_columns())]
    check(headers == ["Application", "Download", "Upload", "Total since opened"],
          "its columns (%r)" % headers)
    if settled:
        for row, expected in ((0, FOUR), (1, ONE)):
            upload = rate(shown[row][2])
            check(upload is not None and abs(upload - expected) <= expected * 0.1,
                  "%s sends %r, expected %d B/s ± 10 %%" % (shown[row][0], shown[row][2], expected))
    check(shown and shown[-1][0] == "Other traffic (UDP, QUIC and the like)",
          "the rest below the programs (%r)" % (shown[-1] if shown else None))

    # On the screen: each sender's row shows its own icon (the test's, blue and orange), in the
    # order of their rates.
    frame = window.get_extents(Atspi.CoordType.SCREEN)
    shot = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), frame.x, frame.y,
                                      frame.width, frame.height)
    if os.environ.get("NIMBREL_APPS_WINDOW_SCREENSHOT"):
        shot.savev(os.environ["NIMBREL_APPS_WINDOW_SCREENSHOT"], "png", [], [])
    pixels, stride, channels = shot.get_pixels(), shot.get_rowstride(), shot.get_n_channels()

    def pixels_like(row, colour):
        cell = table.get_accessible_at(row, 0).get_extents(Atspi.CoordType.SCREEN)
        count = 0
        for y in range(max(cell.y - frame.y, 0), min(cell.y - frame.y + cell.height, shot.get_height())):
            for x in range(max(cell.x - frame.x, 0), min(cell.x - frame.x + cell.width, shot.get_width())):
                at = y * stride + x * channels
                count += all(abs(pixels[at + i] - colour[i]) < 30 for i in range(3))
        return count

    BLUE, ORANGE = (0x35, 0x84, 0xE4), (0xE6, 0x61, 0x00)
    if settled:
        for row, mine, other in ((0, BLUE, ORANGE), (1, ORANGE, BLUE)):
            check(pixels_like(row, mine) > 40 and pixels_like(row, other) == 0,
                  "row %d shows its sender's icon (%d pixels of its colour, %d of the other's)"
                  % (row, pixels_like(row, mine), pixels_like(row, other)))
finally:
    nimbrel.terminate()
    nimbrel.wait(10)
sys.exit(1 if failures else 0)
