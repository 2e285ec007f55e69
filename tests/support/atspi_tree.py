# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end tests ask of the accessibility tree, as a screen reader walks it."""
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def walk(node, depth=0):
    """`node` and everything below it, depth first."""
    if node is None or depth > 40:
        return
    yield node
    for index in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(index), depth + 1)


def find_window(name, timeout):
    """The top-level window called `name` of any application on the desktop, within `timeout`
    seconds; None otherwise."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(index)
            for window_index in range(application.get_child_count() if application else 0):
                candidate = application.get_child_at_index(window_index)
                if candidate is not None and candidate.get_name() == name:
                    return candidate
        time.sleep(0.2)
    return None


def wait_for(predicate, timeout=5.0):
    """Whether `predicate` holds within `timeout` seconds, the events that arrive meanwhile
    delivered."""
    deadline = time.monotonic() + timeout
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def action_names(node):
    return [node.get_action_name(index) for index in range(node.get_n_actions())]
