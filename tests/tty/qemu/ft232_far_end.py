#!/usr/bin/env python3
"""The far end of QEMU's FT232: a loopback plug that also records what the guest transmits.

    ft232_far_end.py SOCKET RECORD

Listens on the Unix socket SOCKET for QEMU's chardev (`-chardev socket,path=SOCKET`), sends
every byte it receives back, no faster than a 115200 bit/s line would, and appends it to RECORD
as it arrives. Ends when QEMU
closes its end, or after an hour at most (a guest never runs that long).
"""
import os
import selectors
import socket
import sys
import time

LIMIT_S = 3600
PACE_BYTES_PER_S = 11520  # 115200 bit/s at 10 bits a character
PACE_CHUNK = 256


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
            data = conn.recv(PACE_CHUNK)
            if not data:
                return 0
            out.write(data)
            conn.sendall(data)
            # QEMU's FT232 keeps no bit time: echoed as fast as the emulation runs, a stream
            # of data keeps the guest's USB interrupts so busy that its processes stop. A far
            # end at about 115200 bit/s, as a real adapter's line would be, keeps it alive.
            time.sleep(len(data) / PACE_BYTES_PER_S)
    return 0


if __name__ == "__main__":
    sys.exit(main())
