#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads Nimbrel's open settings window the way a screen reader does, over AT-SPI, and makes a
choice through a radio button's accessibility action; then checks the preferences file.

Usage: settings_at_spi.py <preferences.json>
With NIMBREL_PRIVATE_MOUNTS=1 (the script runs in a mount namespace of its own, as root), the
preferences' folder is also made read-only for a while: a choice made then must be told as an
alert, and the alert must go once a choice is saved again.
Exits 0 when everything reads and applies as it should, 1 with the reasons otherwise.
"""
import json
import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The shared module is read from the source tree, which is left as it was: no bytecode in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../support"))
from atspi_tree import action_names, find_window, wait_for, walk  # noqa: E402

# Debian 12's bindings mark the action calls deprecated, with nothing that replaces them there.
warnings.filterwarnings("ignore", category=DeprecationWarning)

preferences_file = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def states(node):
    return node.get_state_set()


def showing(window, role):
    return [node for node in walk(window)
            if node.get_role() == role and states(node).contains(Atspi.StateType.SHOWING)]


def by_name(nodes, name):
    return next((node for node in nodes if node.get_name() == name), None)


def action_index(node, name):
    names = action_names(node)
    return names.index(name) if name in names else -1


def stored():
    with open(preferences_file, encoding="utf-8") as file:
        return json.load(file)


# What a screen reader is told without asking: names that change, objects that show.
announced = []


def on_event(event):
    try:
        announced.append((event.type, event.source.get_role(), event.source.get_name()))
    except GLib.Error:
        pass


listener = Atspi.EventListener.new(on_event)
for kind in ("object:property-change:accessible-name", "object:state-changed:showing"):
    listener.register(kind)


window = find_window("Nimbrel Settings", 20)
if window is None:
    print("FAIL: no window named 'Nimbrel Settings' on the accessibility bus")
    sys.exit(1)
print("found", window.get_role_name(), repr(window.get_name()))
check(window.get_role() == Atspi.Role.FRAME, "the settings window is a frame, as windows are")

# The tab row: a page-tab list whose selected tab is Preferences.
tabs = showing(window, Atspi.Role.PAGE_TAB)
print("tabs:", [(tab.get_name(), states(tab).contains(Atspi.StateType.SELECTED)) for tab in tabs])
check([tab.get_name() for tab in tabs] == ["Preferences", "Usage", "Documentation", "About"],
      "the tab row names the four tabs")
check([states(tab).contains(Atspi.StateType.SELECTED) for tab in tabs]
      == [True, False, False, False],
      "the tab row says Preferences is selected")

# The radio buttons say which are checked: the stored choices.
radios = showing(window, Atspi.Role.RADIO_BUTTON)
checked = [radio.get_name() for radio in radios if states(radio).contains(Atspi.StateType.CHECKED)]
print("checked radio buttons:", checked)
check(checked == ["Single Direction — Manual", "Upload", "Without Arrows", "Bytes per second"],
      "the checked radio buttons are the stored choices")
check(all(radio.get_name() for radio in radios), "every radio button has a name")

switch = by_name(showing(window, Atspi.Role.CHECK_BOX), "Launch at Login")
check(switch is not None and not states(switch).contains(Atspi.StateType.CHECKED),
      "the launch-at-login switch is there and says off")

previews = [node.get_name() for node in walk(window)
            if (node.get_name() or "").startswith("Preview: ")
            and states(node).contains(Atspi.StateType.SHOWING)]
print("previews:", previews)
check(previews == ["Preview: 120 KB/s"], "the preview reads the previewed title")

# A choice made with the screen reader's action, not a click: it must apply and be saved.
download = by_name(radios, "Download")
toggle = action_index(download, "Toggle") if download else -1
print("Download's actions:", action_names(download) if download else None)
check(toggle >= 0, "the Download radio button offers a Toggle action")
if toggle >= 0:
    download.do_action(toggle)
    check(wait_for(lambda: stored().get("manualDirection") == "download"),
          "the Toggle action's choice is saved (file holds %r)" % stored().get("manualDirection"))
    check(wait_for(lambda: states(download).contains(Atspi.StateType.CHECKED)),
          "Download now says checked")
    preview = wait_for(lambda: any(
        (node.get_name() or "") == "Preview: 2.45 MB/s" for node in walk(window)))
    check(preview, "the preview follows the choice")

# The unit, chosen the same way: saved, and the preview counts in bits.
bits = by_name(radios, "Bits per second")
toggle = action_index(bits, "Toggle") if bits else -1
check(toggle >= 0, "the Bits per second radio button offers a Toggle action")
if toggle >= 0:
    bits.do_action(toggle)
    check(wait_for(lambda: stored().get("speedUnit") == "bits"),
          "the unit is saved (file holds %r)" % stored().get("speedUnit"))
    check(wait_for(lambda: any(
        (node.get_name() or "") == "Preview: 19.6 Mb/s" for node in walk(window))),
          "the preview counts in bits")

# A choice that cannot be saved (the folder on a read-only file system): an alert says so, and
# goes once a choice is saved again.
unsaved = "Your choices cannot be saved: "
def save_alerts():
    return [node.get_name() for node in showing(window, Atspi.Role.ALERT)
            if (node.get_name() or "").startswith(unsaved)]


if os.environ.get("NIMBREL_PRIVATE_MOUNTS") != "1":
    print("SKIP: the unsaved-choice alert needs root, for a read-only mount of its own")
else:
    folder = os.path.dirname(preferences_file)
    subprocess.run(["mount", "--bind", folder, folder], check=True)
    subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)
    choice = by_name(radios, "Bytes per second")
    toggle = action_index(choice, "Toggle") if choice else -1
    if toggle >= 0:
        choice.do_action(toggle)
        check(wait_for(lambda: len(save_alerts()) == 1),
              "a choice that cannot be saved shows an alert (alerts: %r)"
              % [node.get_name() for node in showing(window, Atspi.Role.ALERT)])
        print("alert:", save_alerts())
        check(all(name.endswith(". They apply until Nimbrel quits.") for name in save_alerts()),
              "the alert says the choices apply until Nimbrel quits")
        check(wait_for(lambda: any(role == Atspi.Role.ALERT and (name or "").startswith(unsaved)
                                   for _, role, name in announced)),
              "the alert is announced (events: %r)" % announced[-5:])
        check(stored().get("speedUnit") == "bits", "the file still holds the last saved choice")
    subprocess.run(["umount", folder], check=True)
    choice = by_name(radios, "Bits per second")
    toggle = action_index(choice, "Toggle") if choice else -1
    if toggle >= 0:
        choice.do_action(toggle)
        check(wait_for(lambda: stored().get("speedUnit") == "bits" and not save_alerts()),
              "once a choice is saved again the alert goes (alerts: %r)" % save_alerts())

# The interface choice: a combo box whose name is its current choice (as Qt names combo boxes on
# Linux) and whose label, through the labelled-by relation, is "Interface".
def labels(node):
    names = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


combos = [node for node in showing(window, Atspi.Role.COMBO_BOX)]
print("combo boxes:", [(node.get_name(), labels(node)) for node in combos])
check([(node.get_name(), labels(node)) for node in combos]
      == [("Automatic (follows your connection)", ["Interface"]),
          ("Automatic", ["In the panel, show"])],
      "the interface and panel choices read their choice and are labelled")
steady = by_name(showing(window, Atspi.Role.CHECK_BOX), "Keep the panel text the same width")
check(steady is not None and states(steady).contains(Atspi.StateType.CHECKED),
      "the steady-width switch is there and says on")

# The switch through its action: the desktop's answer shows as a status line a screen reader
# hears, and the choice is stored.
if switch is not None:
    toggle = action_index(switch, "Toggle")
    check(toggle >= 0, "the launch-at-login switch offers a Toggle action")
    if toggle >= 0:
        switch.do_action(toggle)
        check(wait_for(lambda: stored().get("launchAtLogin") is True),
              "the switch's Toggle action is saved")
        check(wait_for(lambda: states(switch).contains(Atspi.StateType.CHECKED)),
              "the switch now says on")
        registered = "Registered with your desktop's startup applications"
        check(wait_for(lambda: any(
            node.get_name() == registered for node in showing(window, Atspi.Role.STATUS_BAR))),
            "the desktop's answer is a status line")
        check(wait_for(lambda: any(role == Atspi.Role.STATUS_BAR and name == registered
                                   for _, role, name in announced)),
              "the status line's new text is announced (events: %r)" % announced[-5:])

# The Usage tab: its figures read by name, its choices saved, and the history forgotten only once
# the question is answered.
def figures():
    return [node.get_name() for node in showing(window, Atspi.Role.LABEL)
            if ", download: " in (node.get_name() or "") or ", upload: " in (node.get_name() or "")
            or ", total: " in (node.get_name() or "")]


usage = by_name(tabs, "Usage")
check(usage is not None, "there is a Usage tab")
if usage is not None and action_index(usage, "Press") >= 0:
    usage.do_action(action_index(usage, "Press"))
    expected = ["Today, download: 1.23 GB", "Today, upload: 5 MB",
                "Yesterday, upload: 45.6 MB", "Last 7 days, total: 1.29 GB"]
    check(wait_for(lambda: all(name in figures() for name in expected)),
          "the Usage tab reads its figures by name (figures: %r)" % figures())
    metered = by_name(showing(window, Atspi.Role.CHECK_BOX), "Count only metered connections")
    check(metered is not None and not states(metered).contains(Atspi.StateType.CHECKED),
          "the metered-only switch is there and says off")
    if metered is not None and action_index(metered, "Toggle") >= 0:
        metered.do_action(action_index(metered, "Toggle"))
        check(wait_for(lambda: stored().get("countOnlyMeteredConnections") is True),
              "the metered-only choice is saved")
    start_day = next((node for node in showing(window, Atspi.Role.SPIN_BUTTON)
                      if node.get_name() == "The month starts on day"), None)
    check(start_day is not None, "the month's first day is a spin button named for it")
    forget = by_name(showing(window, Atspi.Role.PUSH_BUTTON), "Forget the history…")
    check(forget is not None, "there is a button to forget the history")
    if forget is not None and action_index(forget, "Press") >= 0:
        forget.do_action(action_index(forget, "Press"))

        def confirm_button():
            for node in walk(Atspi.get_desktop(0)):
                if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == "Forget" \
                        and states(node).contains(Atspi.StateType.SHOWING):
                    return node
            return None

        check(wait_for(lambda: confirm_button() is not None),
              "forgetting asks first, with a Forget button")
        check("Today, download: 1.23 GB" in figures(), "nothing is forgotten before the answer")
        button = confirm_button()
        if button is not None and action_index(button, "Press") >= 0:
            button.do_action(action_index(button, "Press"))
            check(wait_for(lambda: "Today, download: 1.23 GB" not in figures()
                           and any(name.startswith("Yesterday, upload: ")
                                   and name.endswith(" B") for name in figures())),
                  "the figures are forgotten once the question is answered (figures: %r)"
                  % figures())

# Selecting a tab through its action moves the selection.
documentation = by_name(tabs, "Documentation")
if documentation is not None:
    press = action_index(documentation, "Press")
    check(press >= 0, "a tab offers a Press action")
    if press >= 0:
        documentation.do_action(press)
        check(wait_for(lambda: states(documentation).contains(Atspi.StateType.SELECTED)),
              "the Documentation tab says selected after its action")
        cards = wait_for(lambda: by_name(showing(window, Atspi.Role.PUSH_BUTTON),
                                         "Setup & Installation Guide") is not None)
        check(cards, "the documentation cards are buttons named by their titles")
        # The guide opens with its own text: the program found its documents, in the source tree
        # or where they were installed.
        card = by_name(showing(window, Atspi.Role.PUSH_BUTTON), "Setup & Installation Guide")
        if card is not None and action_index(card, "Press") >= 0:
            card.do_action(action_index(card, "Press"))
            opening = "how fast data flows through the network connection your computer is using"
            check(wait_for(lambda: any(opening in (node.get_name() or "")
                                       for node in showing(window, Atspi.Role.LABEL))),
                  "the set-up guide shows its text (labels: %r)" % [
                      (node.get_name() or "")[:80]
                      for node in showing(window, Atspi.Role.LABEL)][:8])

# The activity window, asked for as the desktop entry's action asks (`nimbrel --activity` hands
# it to the running program): its figures and its graph's description read by name.
subprocess.run([os.environ["NIMBREL_PROGRAM"], "--activity"], check=False, timeout=20)
activity = find_window("Nimbrel Activity", 10)
check(activity is not None, "nimbrel --activity opens the running program's activity window")
if activity is not None:
    check(activity.get_role() == Atspi.Role.FRAME, "the activity window is a frame")
    def activity_labels():
        return [node.get_name() for node in showing(activity, Atspi.Role.LABEL)]
    check(wait_for(lambda: any(name.startswith("Download now: ") for name in activity_labels())
                   and any(name.startswith("Upload peak: ") for name in activity_labels())),
          "the activity figures are read by name (labels: %r)" % activity_labels()[:8])
    graph = next((node for node in walk(activity) if node.get_name() == "Speed graph"), None)
    check(graph is not None and (graph.get_description() or "").startswith("Last 10 minutes: "),
          "the graph's description says the span's figures (%r)"
          % (graph.get_description() if graph else None))
    check(by_name(showing(activity, Atspi.Role.CHECK_BOX), "Show as table") is not None,
          "the graph can be shown as a table")

if failures:
    print("%d problem(s)" % len(failures))
    sys.exit(1)
print("announced:", [(kind, Atspi.role_get_name(role), name) for kind, role, name in announced if role == Atspi.Role.STATUS_BAR])
print("all read and applied as expected")
