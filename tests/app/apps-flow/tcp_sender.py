#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""A program that uses the connection, for the applications test.

Usage:
  tcp_sender.py steady ADDRESS PORT RATE SECONDS
      one TCP connection, RATE bytes a second for SECONDS, paced in hundredths of a second
  tcp_sender.py bursts ADDRESS PORT COUNT SIZE
      COUNT connections one after another, each sending SIZE bytes and closing at once
  tcp_sender.py udp ADDRESS PORT RATE SECONDS
      UDP datagrams of 1 400 bytes, RATE bytes a second for SECONDS
"""
import socket
import sys
import time

mode, address, port = sys.argv[1], sys.argv[2], int(sys.argv[3])


def paced(rate, seconds, send):
    steps = 100
    start = time.monotonic()
    for step in range(int(seconds * steps)):
        delay = start + step / steps - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        send(rate // steps)


if mode == "steady":
    connection = socket.create_connection((address, port))
    paced(int(sys.argv[4]), float(sys.argv[5]), lambda size: connection.sendall(b"x" * size))
    connection.close()
elif mode == "bursts":
    count, size = int(sys.argv[4]), int(sys.argv[5])
    for _ in range(count):
        connection = socket.create_connection((address, port))
        connection.sendall(b"x" * size)
        # Closed only once the peer has read it all and closed its end: every byte acknowledged.
        connection.shutdown(socket.SHUT_WR)
        while connection.recv(4096):
            pass
        connection.close()
elif mode == "udp":
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)

    def send(budget):
        while budget > 0:
            sender.sendto(b"x" * min(budget, 1400), (address, port))
            budget -= 1400

    paced(int(sys.argv[4]), float(sys.argv[5]), send)
else:
    sys.exit(f"unknown mode {mode}")
