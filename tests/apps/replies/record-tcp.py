#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""Records the kernel's socket-diagnostics messages about one loopback connection that has carried
5 000 bytes from its connecting end and 700 back, beside its listening socket, one datagram per
file. Run it as root: it makes a network namespace of its own.

Usage: unshare --net record-tcp.py dump OUTPUT-FOLDER
           the answer to a dump of the IPv4 TCP sockets, while the connection is open
           (tcp-dump-0.bin, …)
       unshare --net record-tcp.py destroy OUTPUT-FOLDER
           what the members of the TCP destroy group hear as the connection closes, the
           connecting end first, and then its listener (tcp-destroy-0.bin, …)
"""
import os
import socket
import struct
import subprocess
import sys
import time

NETLINK_SOCK_DIAG, SOCK_DIAG_BY_FAMILY = 4, 20
SOL_NETLINK, NETLINK_ADD_MEMBERSHIP = 270, 1
SKNLGRP_INET_TCP_DESTROY = 1
NLM_F_REQUEST, NLM_F_DUMP = 0x1, 0x300
INET_DIAG_INFO = 2


def connection():
    """A listener on loopback and both ends of a connection to it, the bytes carried and read."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    client = socket.create_connection(listener.getsockname())
    server, _ = listener.accept()
    for sender, receiver, size in ((client, server, 5000), (server, client, 700)):
        sender.sendall(b"x" * size)
        received = 0
        while received < size:
            received += len(receiver.recv(size - received))
    return listener, client, server


def save(folder, prefix, index, datagram):
    with open(os.path.join(folder, "%s-%d.bin" % (prefix, index)), "wb") as file:
        file.write(datagram)


def record_dump(folder):
    sockets = connection()
    diag = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, NETLINK_SOCK_DIAG)
    diag.bind((0, 0))
    print("port", diag.getsockname()[0])
    # inet_diag_req_v2: family, protocol, ext, pad, states, then a zeroed inet_diag_sockid.
    request = struct.pack("=BBBBI", socket.AF_INET, socket.IPPROTO_TCP,
                          1 << (INET_DIAG_INFO - 1), 0, 0xFFFFFFFF) + bytes(48)
    header = struct.pack("=IHHII", 16 + len(request), SOCK_DIAG_BY_FAMILY,
                         NLM_F_REQUEST | NLM_F_DUMP, 1, 0)
    diag.send(header + request)
    index = 0
    done = False
    while not done:
        datagram = diag.recv(65536)
        save(folder, "tcp-dump", index, datagram)
        index += 1
        at = 0
        while at + 16 <= len(datagram):
            length, kind = struct.unpack_from("=IH", datagram, at)
            done = done or kind == 3  # NLMSG_DONE
            at += (length + 3) & ~3
            if length < 16:
                break
    return sockets


def record_destroy(folder):
    farewells = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, NETLINK_SOCK_DIAG)
    farewells.bind((0, 0))
    farewells.setsockopt(SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, SKNLGRP_INET_TCP_DESTROY)
    listener, client, server = connection()
    client.close()
    server.recv(1)  # the connecting end's FIN
    server.close()
    time.sleep(0.2)
    listener.close()
    time.sleep(0.2)
    farewells.settimeout(1)
    index = 0
    try:
        while True:
            save(folder, "tcp-destroy", index, farewells.recv(65536))
            index += 1
    except socket.timeout:
        pass
    print(index, "datagrams")


mode, folder = sys.argv[1], sys.argv[2]
subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
{"dump": record_dump, "destroy": record_destroy}[mode](folder)
