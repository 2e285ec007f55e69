#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""Records what the kernel tells the members of its TCP destroy group, one datagram per file
(tcp-destroy-0.bin, …), as a loopback connection that carried 5 000 bytes from its connecting
end and 700 back is closed, the connecting end first, and then its listener. Run it as root: it
makes a network namespace of its own.

Usage: unshare --net record-tcp-destroy.py OUTPUT-FOLDER
"""
import os
import socket
import subprocess
import sys
import time

folder = sys.argv[1]
subprocess.run(["ip", "link", "set", "lo", "up"], check=True)

NETLINK_SOCK_DIAG, SOL_NETLINK, NETLINK_ADD_MEMBERSHIP = 4, 270, 1
SKNLGRP_INET_TCP_DESTROY = 1
farewells = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, NETLINK_SOCK_DIAG)
farewells.bind((0, 0))
farewells.setsockopt(SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, SKNLGRP_INET_TCP_DESTROY)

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
        datagram = farewells.recv(65536)
        with open(os.path.join(folder, "tcp-destroy-%d.bin" % index), "wb") as file:
            file.write(datagram)
        index += 1
except socket.timeout:
    pass
print(index, "datagrams")
