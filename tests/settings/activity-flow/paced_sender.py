#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""Sends UDP datagrams to ADDRESS:PORT at RATE bytes a second for SECONDS, in twentieths of a
second, each step's bytes in datagrams of 1 400 bytes.

Usage: paced_sender.py ADDRESS PORT RATE SECONDS
"""
import socket
import sys
import time

address, port, rate, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
steps_per_second = 20
datagram = b"x" * 1400
sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
start = time.monotonic()
step = 0
while step < seconds * steps_per_second:
    due = start + step / steps_per_second
    delay = due - time.monotonic()
    if delay > 0:
        time.sleep(delay)
    budget = rate // steps_per_second
    while budget > 0:
        sender.sendto(datagram[: min(budget, len(datagram))], (address, port))
        budget -= len(datagram)
    step += 1
