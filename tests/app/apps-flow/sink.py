#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
"""The far end of the applications test: reads and drops what comes over TCP on PORT, closing
each connection once its sender has, and what comes over UDP on PORT.

Usage: sink.py ADDRESS PORT
"""
import selectors
import socket
import sys

address, port = sys.argv[1], int(sys.argv[2])
selector = selectors.DefaultSelector()
listener = socket.create_server((address, port), backlog=256)
listener.setblocking(False)
selector.register(listener, selectors.EVENT_READ)
datagrams = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
datagrams.bind((address, port))
datagrams.setblocking(False)
selector.register(datagrams, selectors.EVENT_READ)
while True:
    for key, _ in selector.select():
        if key.fileobj is listener:
            connection, _ = listener.accept()
            connection.setblocking(False)
            selector.register(connection, selectors.EVENT_READ)
        elif key.fileobj is datagrams:
            try:
                while datagrams.recv(65536):
                    pass
            except BlockingIOError:
                pass
        else:
            try:
                data = key.fileobj.recv(262144)
            except BlockingIOError:
                continue
            except ConnectionError:
                data = b""
            if not data:
                selector.unregister(key.fileobj)
                key.fileobj.close()
