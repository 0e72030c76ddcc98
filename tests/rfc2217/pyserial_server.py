#!/usr/bin/python3
"""An RFC 2217 server built on pyserial's own server side, for tests and tools.

    /usr/bin/python3 pyserial_server.py [--host 127.0.0.1] [--port 0] [--lifetime SECONDS]

It starts socat with a pseudo-terminal pair, serves one end of it (the served terminal) through
`serial.rfc2217.PortManager` to one TCP client at a time (a second client waits until the first
has left), and prints one line on standard output when it is ready:

    READY port=PORT served=/dev/pts/N peer=/dev/pts/M

- Bytes a client sends can be read at the peer; bytes written to the peer reach the client.
- Settings a client makes (bit rate, data bits, parity, stop bits, XON/XOFF and RTS/CTS flow
  control) reach the served terminal: tcgetattr(3) or `stty -F SERVED` shows them. One the
  terminal refuses is kept as it was, and the answer says so (Linux's pseudo-terminals take
  neither 6 nor 7 data bits, and newer kernels keep no parity on them).
- A pseudo-terminal has no modem lines and no break, so the server keeps DTR, RTS and break
  itself and wires the lines as a loopback plug does: CTS follows RTS, DSR and DCD follow DTR,
  RI stays off. The client is notified of every change, before the answer to the request that
  made it.
- Each new client finds the port as an open leaves it: 9600 8N1, no flow control, DTR and RTS
  raised, no break.
- It ends on SIGTERM or SIGINT, or after --lifetime seconds (default 900), and takes socat
  with it.

Use Debian's /usr/bin/python3, which has python3-serial; another python3 may come first on the
PATH. What pyserial's server does not implement it leaves unanswered, as it does anywhere:
SET-CONTROL's inbound flow values and the DSR, DCD and DTR handshakes (13 to 19), the break,
DTR and RTS queries (4, 7, 10).
"""
import argparse
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time

import serial
import serial.rfc2217


class LoopbackLines:
    """The served terminal with the modem lines and break a pseudo-terminal lacks, kept here."""

    _KEPT = ("dtr", "rts", "break_condition")
    _OWN = ("on_change",)

    def __init__(self, port):
        object.__setattr__(self, "_port", port)
        object.__setattr__(self, "on_change", None)
        self.reset_lines()

    def reset_lines(self):
        object.__setattr__(self, "dtr", True)
        object.__setattr__(self, "rts", True)
        object.__setattr__(self, "break_condition", False)

    @property
    def cts(self):
        return self.rts

    @property
    def dsr(self):
        return self.dtr

    @property
    def cd(self):
        return self.dtr

    @property
    def ri(self):
        return False

    def __getattr__(self, name):
        return getattr(self._port, name)

    def __setattr__(self, name, value):
        if name in self._OWN:
            object.__setattr__(self, name, value)
            return
        if name in self._KEPT:
            object.__setattr__(self, name, value)
            # The loopback's inputs move with the outputs: notified before the answer goes.
            if self.on_change:
                self.on_change()
            return
        # A setting the terminal refuses (a pseudo-terminal takes no 6 or 7 data bits) is kept
        # as it was, as a server keeps what its port cannot take; PortManager then answers the
        # value in force. pyserial stores the new value before it tries it, hence the put back.
        old = getattr(self._port, name)
        try:
            setattr(self._port, name, value)
        except (OSError, ValueError, termios.error):
            # Only pyserial's record goes back: the terminal kept its settings, and setting them
            # again can fail the same way (a parity the terminal took silently makes every later
            # change EINVAL), which would end the server.
            private = "_" + name
            if hasattr(self._port, private):
                object.__setattr__(self._port, private, old)


class Client:
    """What PortManager writes to: the client's socket."""

    def __init__(self, sock):
        self.sock = sock

    def write(self, data):
        self.sock.sendall(data)


def start_socat(folder):
    served = os.path.join(folder, "served")
    peer = os.path.join(folder, "peer")
    socat = subprocess.Popen(
        ["socat", f"pty,raw,echo=0,link={served}", f"pty,raw,echo=0,link={peer}"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    until = time.monotonic() + 10
    while not (os.path.exists(served) and os.path.exists(peer)):
        if socat.poll() is not None or time.monotonic() > until:
            socat.kill()
            sys.exit("pyserial_server: socat did not make the pseudo-terminal pair")
        time.sleep(0.01)
    return socat, os.path.realpath(served), os.path.realpath(peer)


def reset(port):
    port.baudrate = 9600
    port.bytesize = serial.EIGHTBITS
    port.parity = serial.PARITY_NONE
    port.stopbits = serial.STOPBITS_ONE
    port.xonxoff = False
    port.rtscts = False
    port.reset_lines()


def serve(listener, port, lifetime):
    until = time.monotonic() + lifetime
    client = None
    manager = None
    while time.monotonic() < until:
        watched = [port.fileno()] + ([client] if client else [listener])
        readable, _, _ = select.select(watched, [], [], 0.1)
        if listener in readable:
            sock, _ = listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            reset(port)
            client = sock
            manager = serial.rfc2217.PortManager(port, Client(sock))
            port.on_change = manager.check_modem_lines
        if client and client in readable:
            try:
                data = client.recv(4096)
            except OSError:
                data = b""
            if not data:
                client.close()
                client = manager = port.on_change = None
            else:
                payload = b"".join(manager.filter(data))
                if payload:
                    port.write(payload)
        if port.fileno() in readable:
            data = port.read(port.in_waiting or 1)
            if client and data:
                try:
                    client.sendall(b"".join(manager.escape(data)))
                except OSError:
                    client.close()
                    client = manager = port.on_change = None
        if manager:
            try:
                manager.check_modem_lines()
            except OSError:
                client.close()
                client = manager = port.on_change = None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=900)
    args = parser.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.signal(signal.SIGINT, lambda *_: sys.exit(0))
    with tempfile.TemporaryDirectory(prefix="qv-pyserial-") as folder:
        socat, served, peer = start_socat(folder)
        hold = None
        try:
            # The peer is held open here too, so socat keeps the pair while tests come and go.
            hold = os.open(peer, os.O_RDWR | os.O_NOCTTY)
            port = LoopbackLines(serial.Serial(served, 9600, timeout=0))
            listener = socket.create_server((args.host, args.port))
            print(f"READY port={listener.getsockname()[1]} served={served} peer={peer}",
                  flush=True)
            serve(listener, port, args.lifetime)
        finally:
            socat.terminate()
            socat.wait(5)
            if hold is not None:
                os.close(hold)


if __name__ == "__main__":
    main()
