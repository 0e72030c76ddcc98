#!/usr/bin/env python3
"""The far end of QEMU's FT232: a loopback plug that also records what the guest transmits.

    ft232_far_end.py SOCKET RECORD

Listens on the Unix socket SOCKET for QEMU's chardev (`-chardev socket,path=SOCKET`), sends
every byte it receives straight back, and appends it to RECORD as it arrives. Ends when QEMU
closes its end, or after an hour at most (a guest never runs that long).
"""
import os
import selectors
import socket
import sys
import time

LIMIT_S = 3600


def main() -> int:
    path, record = sys.argv[1], sys.argv[2]
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(1)
    deadline = time.monotonic() + LIMIT_S
    server.settimeout(max(1.0, deadline - time.monotonic()))
    try:
        conn, _ = server.accept()
    except socket.timeout:
        return 1
    with conn, open(record, "ab", buffering=0) as out:
        sel = selectors.DefaultSelector()
        sel.register(conn, selectors.EVENT_READ)
        while time.monotonic() < deadline:
            if not sel.select(timeout=1.0):
                continue
            data = conn.recv(4096)
            if not data:
                return 0
            out.write(data)
            conn.sendall(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
