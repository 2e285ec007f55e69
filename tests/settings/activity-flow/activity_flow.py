#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives Nimbrel's open activity window over AT-SPI while a real flow comes in: chooses the
last 60 seconds, lets the flow run at 2 Mbit/s and then at 12 Mbit/s from the peer namespace,
then reads the window's figures and looks at the graph on the screen: its download line must
rise from nothing to one level and then to a level six times as high, in that order.

Usage: activity_flow.py RECEIVE-ADDRESS PEER-NAMESPACE
NIMBREL_ACTIVITY_FLOW_SCREENSHOT and NIMBREL_ACTIVITY_TRAY_SCREENSHOT keep the window and the tray.
Exits 0 when all is seen as it should be, 1 with the reasons otherwise.
"""
import datetime
import os
import re
import socket
import statistics
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Atspi, Gdk  # noqa: E402

# The shared module is read from the source tree, which is left as it was: no bytecode in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../support"))
from atspi_tree import find_window, wait_for, walk  # noqa: E402

# Debian 12's bindings mark the action calls deprecated, with nothing that replaces them there.
warnings.filterwarnings("ignore", category=DeprecationWarning)

address, peer = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
failures = []
DOWNLOAD = (48, 184, 107)  # the panel's download colour, #30B86B


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def finish():
    if failures:
        print("%d problem(s)" % len(failures))
        sys.exit(1)
    print("the step is on the screen as it should be")
    sys.exit(0)


def flow(rate, seconds):
    subprocess.run(["ip", "netns", "exec", peer, "/usr/bin/python3",
                    os.path.join(here, "paced_sender.py"), address, "5002", str(rate),
                    str(seconds)], check=True)


def megabits(name):
    found = re.search(r": ([0-9.]+) Mb/s$", name or "")
    return float(found.group(1)) if found else None


# A socket that never reads: the link counts the bytes, the full socket drops them, and no ICMP
# reply goes back to count as upload.
sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sink.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1)
sink.bind((address, 5002))

window = find_window("Nimbrel Activity", 20)
if not check(window is not None, "nimbrel --activity opens its window"):
    finish()
minute = next((node for node in walk(window) if node.get_role() == Atspi.Role.RADIO_BUTTON
               and node.get_name() == "60 seconds"), None)
graph = next((node for node in walk(window) if node.get_name() == "Speed graph"), None)
if not check(minute is not None and graph is not None, "the span's choice and the graph"):
    finish()
actions = [minute.get_action_name(index) for index in range(minute.get_n_actions())]
check("Toggle" in actions, "the span's buttons can be chosen (%r)" % actions)
minute.do_action(actions.index("Toggle") if "Toggle" in actions else 0)
check(wait_for(lambda: (graph.get_description() or "").startswith("Last 60 seconds: ")),
      "the last 60 seconds chosen (%r)" % graph.get_description())

# Nothing, then 2 Mbit/s, then 12 Mbit/s.
time.sleep(6)
flow(250_000, 20)
flow(1_500_000, 20)

labels = {node.get_name() for node in walk(window) if node.get_role() == Atspi.Role.LABEL}
now = next((name for name in labels if name.startswith("Download now: ")), None)
peak = next((name for name in labels if name.startswith("Download peak: ")), None)
check(megabits(now) is not None and 11.5 <= megabits(now) <= 13.5,
      "the download now reads about 12 Mb/s (%r)" % now)
check(megabits(peak) is not None and 11.5 <= megabits(peak) <= 14,
      "the span's download peak reads about 12 Mb/s (%r)" % peak)
description = graph.get_description() or ""
check(re.match(r"Last 60 seconds: download peak 1[1-4](\.[0-9]+)? Mb/s, average ", description)
      is not None, "the graph's description tells the peak (%r)" % description)

chart = next((node for node in walk(window) if node.get_name() == "Usage of the last 30 days"), None)
days_ago_10 = (datetime.date.today() - datetime.timedelta(days=10)).isoformat()
check(chart is not None and days_ago_10 + ": 1.04 GB" in (chart.get_description() or ""),
      "the chart of the days tells the busiest of the stored days (%r)"
      % (chart.get_description() if chart else None))

# The screen as it is: the window, and in it the graph.
root = Gdk.get_default_root_window()
frame = window.get_extents(Atspi.CoordType.SCREEN)
shot = Gdk.pixbuf_get_from_window(root, frame.x, frame.y, frame.width, frame.height)
if os.environ.get("NIMBREL_ACTIVITY_FLOW_SCREENSHOT"):
    shot.savev(os.environ["NIMBREL_ACTIVITY_FLOW_SCREENSHOT"], "png", [], [])
tray = Gdk.pixbuf_get_from_window(root, 1024 - 160, 0, 160, 32)
if os.environ.get("NIMBREL_ACTIVITY_TRAY_SCREENSHOT"):
    tray.savev(os.environ["NIMBREL_ACTIVITY_TRAY_SCREENSHOT"], "png", [], [])

pixels = shot.get_pixels()
stride = shot.get_rowstride()
channels = shot.get_n_channels()


def colour(x, y):
    at = y * stride + x * channels
    return pixels[at], pixels[at + 1], pixels[at + 2]


def downloadish(rgb):
    return all(abs(rgb[i] - DOWNLOAD[i]) < 40 for i in range(3))


area = graph.get_extents(Atspi.CoordType.SCREEN)
left, top = area.x - frame.x, area.y - frame.y
# The topmost pixel of the download line in each column of the graph.
tops = {}
for x in range(left, left + area.width):
    for y in range(top, top + area.height):
        if downloadish(colour(x, y)):
            tops[x] = y
            break
if not check(len(tops) > area.width // 3, "the download line spans the seconds measured "
             "(%d of %d columns)" % (len(tops), area.width)):
    finish()
# Heights above the line's lowest point, where it ran along nothing before the flow.
bottom = max(tops.values())
heights = {x: bottom - y for x, y in tops.items()}
high = statistics.median(heights[x] for x in sorted(heights)[-8:])
middle = {x: h for x, h in heights.items() if 0.08 * high < h < 0.4 * high}
upper = [x for x, h in heights.items() if h > 0.7 * high]
check(high > 40, "the 12 Mbit/s seconds stand high in the graph (%d px)" % high)
check(len(middle) > 40, "the 2 Mbit/s seconds are a level of their own (%d columns)" % len(middle))
if middle and upper:
    ratio = high / statistics.median(middle.values())
    check(4.5 <= ratio <= 7.5, "12 Mbit/s stands six times as high as 2 Mbit/s (%.2f×)" % ratio)
    check(max(middle) < min(upper) + 2, "the step comes after the 2 Mbit/s seconds, not among "
          "them (2 Mbit/s up to column %d, 12 Mbit/s from %d)" % (max(middle), min(upper)))
    quiet = [x for x, h in heights.items() if h <= 2]
    check(quiet and max(quiet) < min(middle), "the seconds before the flow lie on nothing, "
          "left of it")

# The tray's icon: behind the painted speed, the last seconds faintly in the download colour, a
# tint that neither the digits nor their outlines have (those are the full colour, or dark).
tray_pixels = tray.get_pixels()
tray_stride = tray.get_rowstride()
tray_channels = tray.get_n_channels()
tinted = 0
for y in range(tray.get_height()):
    for x in range(tray.get_width()):
        at = y * tray_stride + x * tray_channels
        red, green, blue = tray_pixels[at], tray_pixels[at + 1], tray_pixels[at + 2]
        tinted += red > 110 and green - red > 25 and green - blue > 10
check(tinted > 20, "the tray's icon shows the graph behind the speed (%d tinted pixels)" % tinted)
finish()
