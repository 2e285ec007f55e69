#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs `nimbrel --apps --json` and the programs of the applications test as the user nobody, in
the namespace and the scopes apps-flow.sh made, and checks each second's table.

With APPS_MODE=window, runs the senders and then apps_window.py, which reads the activity
window's Applications table, instead."""
import json
import os
import selectors
import statistics
import subprocess
import sys
import time

NIMBREL = os.environ["NIMBREL_PROGRAM"]
HERE = os.environ["HERE"]
SCRATCH = os.environ["SCRATCH"]
INSIDE = os.environ["INSIDE"]
CGROUPS = os.environ["CGROUPS"]
PEER = "10.12.0.2"
FOUR = 500_000  # bytes a second: 4 Mbit/s
ONE = 125_000
UDP = 250_000
SHORT_COUNT, SHORT_SIZE = 200, 20_000
SHORT_CONNECTIONS = "Short connections of unknown programs and users"
OTHER = "Other traffic (UDP, QUIC and the like)"
failures = []


def check(condition, message):
    print(("ok: " if condition else "FAILED: ") + message, flush=True)
    if not condition:
        failures.append(message)


# What the user's programs find; the window's also a display, and its data directories the
# icon themes besides the test's desktop entries.
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "XDG_CONFIG_HOME": f"{SCRATCH}/config",
               "XDG_DATA_HOME": f"{SCRATCH}/data", "HOME": f"{SCRATCH}/home",
               "XDG_DATA_DIRS": f"{SCRATCH}/share:/usr/share", "LANG": "C.UTF-8",
               "XDG_RUNTIME_DIR": f"{SCRATCH}/runtime", "NIMBREL_PROGRAM": NIMBREL}
for passed in ("DISPLAY", "NIMBREL_APPS_WINDOW_SCREENSHOT"):
    if passed in os.environ:
        ENVIRONMENT[passed] = os.environ[passed]
if "DISPLAY" in os.environ:
    ENVIRONMENT["QT_QPA_PLATFORM"] = "xcb"


def as_nobody(arguments, scope=None, capture=False):
    """A process in the test's network namespace as nobody, in `scope` if given: the shell joins
    the scope first, so that every socket of the program is made in it."""
    join = f'echo $$ > "{CGROUPS}/{scope}/cgroup.procs" && ' if scope else ""
    return subprocess.Popen(
        ["nsenter", f"--net=/run/netns/{INSIDE}", "sh", "-c",
         join + 'exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"', "sh"]
        + arguments,
        stdout=subprocess.PIPE if capture else None if scope is None else subprocess.DEVNULL,
        env=ENVIRONMENT)


python = "/usr/bin/python3"
sender = f"{HERE}/tcp_sender.py"


def senders():
    return [
        as_nobody([python, sender, "steady", PEER, "5001", str(FOUR), "40"],
                  "app-test-org.example.FourMegabit-1.scope"),
        as_nobody([python, sender, "steady", PEER, "5001", str(ONE), "40"],
                  "app-test-org.example.OneMegabit-2.scope"),
        as_nobody([python, sender, "udp", PEER, "5001", str(UDP), "40"]),
    ]


if os.environ.get("APPS_MODE") == "window":
    programs = senders()
    window = as_nobody(["dbus-run-session", "--", python, f"{HERE}/apps_window.py"])
    status = window.wait(120)
    for program in programs:
        program.kill()
    sys.exit(status)

nimbrel = as_nobody([NIMBREL, "--apps", "--json"], capture=True)
selector = selectors.DefaultSelector()
selector.register(nimbrel.stdout, selectors.EVENT_READ)
pending = b""


def next_table(timeout=10):
    global pending
    deadline = time.monotonic() + timeout
    while b"\n" not in pending:
        if time.monotonic() > deadline or not selector.select(deadline - time.monotonic()):
            sys.exit("FAILED: no table from nimbrel --apps --json within %d s" % timeout)
        chunk = os.read(nimbrel.stdout.fileno(), 65536)
        if not chunk:
            sys.exit("FAILED: nimbrel --apps --json ended")
        pending += chunk
    line, pending = pending.split(b"\n", 1)
    return json.loads(line)


def row(table, name):
    for application in table["applications"]:
        if application["name"] == name:
            return application
    return {"uploadBytesPerSecond": 0, "downloadBytesPerSecond": 0, "totalUploadBytes": 0}


try:
    first = next_table()
    check(first["other"]["name"] == OTHER, "the remainder is named " + OTHER)
    programs = senders()
    # The steady senders are found by the next walk of the table, within five seconds.
    for _ in range(7):
        next_table()
    tables = [next_table() for _ in range(10)]
    for name, rate in (("Four Megabit Sender", FOUR), ("One Megabit Sender", ONE)):
        median = statistics.median(row(t, name)["uploadBytesPerSecond"] for t in tables)
        check(abs(median - rate) <= rate * 0.10,
              f"{name}: {median:.0f} B/s up, expected {rate} ± 10 %")
    icon = [a.get("icon") for a in tables[-1]["applications"] if a["name"] == "Four Megabit Sender"]
    check(icon == [f"{HERE}/icons/four.svg"], f"the desktop entry's icon: {icon}")
    other = statistics.median(t["other"]["uploadBytesPerSecond"] for t in tables)
    # The UDP flow, with the headers of every packet, UDP's and TCP's.
    check(UDP * 0.9 <= other <= UDP * 1.35, f"other traffic: {other:.0f} B/s up, UDP sends {UDP}")
    print("a second of --apps --json:", json.dumps(tables[-1]))
    names = [a["name"] for a in tables[-1]["applications"]]
    check(names[:2] == ["Four Megabit Sender", "One Megabit Sender"],
          f"busiest first: {names}")

    before = next_table()
    bursts = as_nobody([python, sender, "bursts", PEER, "5001", str(SHORT_COUNT), str(SHORT_SIZE)],
                       "app-test-org.example.Bursts-3.scope")
    check(bursts.wait(60) == 0, "200 short connections made")
    # Their farewells come within a second or two; a walk may have named some of them.
    for _ in range(7):
        after = next_table()
    shares = {name: row(after, name)["totalUploadBytes"] - row(before, name)["totalUploadBytes"]
              for name in (SHORT_CONNECTIONS, "Burst Maker")}
    print(f"the short connections' bytes, by row: {shares}")
    counted = sum(shares.values())
    expected = SHORT_COUNT * SHORT_SIZE
    check(expected <= counted <= expected * 1.02,
          f"the short connections: {counted} bytes counted, {expected} sent")

    # The table for terminals, into a pipe: each second's after the last.
    plain = as_nobody([NIMBREL, "--apps"], capture=True)
    time.sleep(9)
    plain.terminate()
    text = plain.communicate(timeout=10)[0].decode()
    last = text.split("Who is using ")[-1]
    print("the last table of --apps:\nWho is using " + last)
    check(last.startswith("veth0: TCP by program, and the rest\n")
          and "\nFour Megabit Sender " in last and "\nOther traffic (UDP, QUIC and the like) " in last,
          "--apps prints the table")
    for program in programs:
        program.kill()
finally:
    nimbrel.terminate()
    try:
        nimbrel.wait(10)
    except subprocess.TimeoutExpired:
        nimbrel.kill()
        failures.append("nimbrel did not end on SIGTERM")

sys.exit(1 if failures else 0)
