#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""Records the kernel's answer to a sock_diag dump of the IPv4 TCP sockets, one datagram per file
(tcp-dump-0.bin, …), while one loopback connection has carried 5 000 bytes one way and 700 the
other, and a socket listens. Run it as root: it makes a network namespace of its own.

Usage: unshare --net record-tcp-dump.py OUTPUT-FOLDER
"""
import os
import socket
import struct
import subprocess
import sys

folder = sys.argv[1]
subprocess.run(["ip", "link", "set", "lo", "up"], check=True)

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
client = socket.create_connection(listener.getsockname())
server, _ = listener.accept()
client.sendall(b"x" * 5000)
received = 0
while received < 5000:
    received += len(server.recv(5000 - received))
server.sendall(b"y" * 700)
received = 0
while received < 700:
    received += len(client.recv(700 - received))

NETLINK_SOCK_DIAG, SOCK_DIAG_BY_FAMILY = 4, 20
NLM_F_REQUEST, NLM_F_DUMP = 0x1, 0x300
INET_DIAG_INFO = 2
diag = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, NETLINK_SOCK_DIAG)
diag.bind((0, 0))
print("port", diag.getsockname()[0])
# inet_diag_req_v2: family, protocol, ext, pad, states, then a zeroed inet_diag_sockid.
request = struct.pack("=BBBBI", socket.AF_INET, socket.IPPROTO_TCP, 1 << (INET_DIAG_INFO - 1), 0,
                      0xFFFFFFFF) + bytes(48)
header = struct.pack("=IHHII", 16 + len(request), SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_DUMP,
                     1, 0)
diag.send(header + request)
index = 0
done = False
while not done:
    datagram = diag.recv(65536)
    with open(os.path.join(folder, "tcp-dump-%d.bin" % index), "wb") as file:
        file.write(datagram)
    index += 1
    at = 0
    while at + 16 <= len(datagram):
        length, kind = struct.unpack_from("=IH", datagram, at)
        done = done or kind == 3  # NLMSG_DONE
        at += (length + 3) & ~3
        if length < 16:
            break
