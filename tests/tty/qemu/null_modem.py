#!/usr/bin/env python3
"""A null-modem cable between two of QEMU's character devices, which records what crosses it.

    null_modem.py SOCKET_A SOCKET_B RECORD

Listens on the Unix sockets SOCKET_A and SOCKET_B for QEMU's chardevs (`-chardev
socket,path=...`), and once both are connected sends every byte from one to the other, and
appends it to RECORD as `A>B 41` or `B>A 41` (hex), a line for each read. Ends when QEMU closes
either end, or after an hour at most (a guest never runs that long).
"""
import os
import selectors
import socket
import sys
import time

LIMIT_S = 3600


def listen(path):
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(1)
    return server


def main() -> int:
    paths, record = sys.argv[1:3], sys.argv[3]
    deadline = time.monotonic() + LIMIT_S
    servers = [listen(p) for p in paths]
    ends = []
    for server in servers:
        server.settimeout(max(1.0, deadline - time.monotonic()))
        try:
            ends.append(server.accept()[0])
        except socket.timeout:
            return 1
    names = {ends[0]: ("A>B", ends[1]), ends[1]: ("B>A", ends[0])}
    with open(record, "a", buffering=1) as out:
        sel = selectors.DefaultSelector()
        for end in ends:
            sel.register(end, selectors.EVENT_READ)
        while time.monotonic() < deadline:
            for key, _ in sel.select(timeout=1.0):
                data = key.fileobj.recv(4096)
                if not data:
                    return 0
                direction, other = names[key.fileobj]
                out.write("%s %s\n" % (direction, data.hex()))
                other.sendall(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
