#!/usr/bin/python3
"""The window while a request waits on a remote port that does not answer, on a real X server.

    /usr/bin/python3 slow_window_test.py QUORVEL

The test starts Xvfb with the openbox window manager, a TCP server that takes connections and
never answers, and QUORVEL with COM1 on that server (--trace). As an operator would, with
xdotool, it opens the Comm Selection dialog, marks COM1 (Tab, Space) and presses Enter, so that
DosOpen waits for the server until the driver's time limit (3 s). Meanwhile it moves the dialog
off the main window and checks that the uncovered client area was painted again (blue, from the
picture the program last painted), presses Enter (a key that would answer a message box), and,
half a second into the wait, Esc. Esc ends the wait: within a second, and long before the time
limit, the open has failed (31) and the message box that reports the failure is up; the Enter
held meanwhile does not answer it, so it stays until the operator answers it. Then the dialog is
still open, Esc closes it, and Alt+F4 ends the program with 0.

Exit 77 (skipped) only where the X tools cannot be had; 0 when every check held. Everything it
starts it ends.
"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwd")
BLUE = (0, 0, 255)
MAIN_TITLE = "^IOCTL Commands for Serial Device Control$"
DIALOG_TITLE = "^Comm Selection$"
BOX_TITLE = "^Debug Message$"
CONNECT_LIMIT = 3.0  # the RFC 2217 driver's bound on an open

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def wait_until(test, seconds, step=0.05):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(step)
    return test()


class SilentServer:
    """Accepts connections on 127.0.0.1 and never sends a byte; counts what it accepted."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.accepted = []
        self.stop = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stop:
            try:
                conn, _ = self.sock.accept()
                self.accepted.append(conn)
            except socket.timeout:
                pass

    def close(self):
        self.stop = True
        self.thread.join(5)
        for conn in self.accepted:
            conn.close()
        self.sock.close()


class Desktop:
    """Xvfb on a display of its choosing, with openbox."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as answer:
            number = answer.readline().strip()
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        # A window mapped before the window manager has taken over would show without a frame.
        self.managed = wait_until(lambda: "window id #" in self.run(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout, 20)

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                              timeout=30)

    def window(self, title):
        r = self.run("xdotool", "search", "--onlyvisible", "--name", title)
        ids = r.stdout.split()
        return ids[0] if ids else None

    def windows_of(self, pid):
        return self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).stdout.split()

    def pixel(self, x, y):
        """The colour at (x, y) of the whole screen, read from xwd's dump."""
        dump = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True,
                              timeout=30).stdout
        fields = struct.unpack(">25I", dump[:100])
        header_size, byte_order, bits_per_pixel = fields[0], fields[7], fields[11]
        bytes_per_line, masks, ncolors = fields[12], fields[14:17], fields[19]
        offset = header_size + 12 * ncolors + y * bytes_per_line + x * bits_per_pixel // 8
        word = int.from_bytes(dump[offset:offset + 4], "little" if byte_order == 0 else "big")
        return tuple((word & mask) >> ((mask & -mask).bit_length() - 1) for mask in masks)

    def close(self):
        for proc in (self.wm, self.server):
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


def program_env(desktop, scratch):
    """The desktop's environment; under LeakSanitizer the D-Bus library's own allocation, which
    it keeps to the end of the process, is not counted against the program."""
    suppressions = os.path.join(scratch, "lsan.supp")
    with open(suppressions, "w") as out:
        out.write("leak:libdbus-1.so\n")
    env = dict(desktop.env)
    options = [o for o in env.get("LSAN_OPTIONS", "").split(":") if o]
    env["LSAN_OPTIONS"] = ":".join(options + ["suppressions=" + suppressions])
    return env


def journey(quorvel, desktop, server, scratch):
    stderr_path = os.path.join(scratch, "stderr")
    with open(stderr_path, "w") as err:
        program = subprocess.Popen(
            [quorvel, "--port", "COM1=rfc2217://127.0.0.1:%d" % server.port, "--trace"],
            env=program_env(desktop, scratch), stdout=subprocess.DEVNULL, stderr=err)
    try:
        trace = lambda: open(stderr_path).read()
        main = wait_until(lambda: desktop.window(MAIN_TITLE), 20)
        check(main is not None, "the main window is shown")
        if main is None:
            print(trace(), file=sys.stderr)
            return
        desktop.run("xdotool", "windowactivate", "--sync", main)
        desktop.run("xdotool", "mousemove", "--window", main, "50", "10", "click", "1")
        dialog = wait_until(lambda: desktop.window(DIALOG_TITLE), 10)
        check(dialog is not None, "Port Selection shows the Comm Selection dialog")
        if dialog is None:
            return
        # Once it has the keyboard and has settled (a loaded machine may take a moment).
        desktop.run("xdotool", "windowactivate", "--sync", dialog)
        time.sleep(0.5)
        # The focus starts on OK, the last tab stop: Tab comes round to COM1, Space marks it.
        desktop.run("xdotool", "key", "Tab")
        desktop.run("xdotool", "key", "space")
        time.sleep(0.3)
        geometry = desktop.run("xdotool", "getwindowgeometry", "--shell", dialog).stdout
        place = dict(line.split("=") for line in geometry.split())
        centre = (int(place["X"]) + int(place["WIDTH"]) // 2,
                  int(place["Y"]) + int(place["HEIGHT"]) // 2)
        desktop.run("xdotool", "key", "Return")
        asked = time.monotonic()
        check(wait_until(lambda: server.accepted, 10), "OK opens COM1: the server is reached")
        # Past the moment a request counts as slow (100 ms), and well inside the driver's 3 s.
        time.sleep(0.3)
        check("open COM1" not in trace(), "the open is still waiting for the server")
        desktop.run("xdotool", "windowmove", "--sync", dialog, "600", "450")
        time.sleep(0.1)
        check(desktop.pixel(*centre) == BLUE,
              "the client area uncovered meanwhile is painted again: %s at %s" %
              (desktop.pixel(*centre), centre))
        # A key the message box would take for its answer, held while the open waits.
        desktop.run("xdotool", "key", "Return")
        time.sleep(max(0.0, 0.5 - (time.monotonic() - asked)))
        check("open COM1" not in trace(), "the keys came while the open still waited")
        desktop.run("xdotool", "key", "Escape")
        pressed = time.monotonic()
        reported = wait_until(lambda: "open COM1 rc=31" in trace() and
                              desktop.window(BOX_TITLE), 1.0, 0.02)
        took = time.monotonic() - pressed
        check(bool(reported), "Esc ends the wait: the open fails with 31 and its report is up "
              "%.2f s after Esc" % took)
        check(time.monotonic() - asked < CONNECT_LIMIT - 0.5,
              "long before the driver's time limit (%.2f s after OK)" % (time.monotonic() - asked))
        time.sleep(1.0)
        box = desktop.window(BOX_TITLE)
        check(box is not None, "the report stays: the Enter held during the wait did not answer it")
        check(trace().count("open COM1") == 1, "one open, answered once")
        if box is None:
            return
        desktop.run("xdotool", "windowactivate", "--sync", box)
        desktop.run("xdotool", "key", "Return")
        check(wait_until(lambda: desktop.window(BOX_TITLE) is None, 10),
              "Enter answers the report")
        time.sleep(0.3)
        check(desktop.window(BOX_TITLE) is None, "the failure is reported once")
        dialog = desktop.window(DIALOG_TITLE)
        check(dialog is not None, "Comm Selection is still open after the failed open")
        if dialog is not None:
            desktop.run("xdotool", "windowactivate", "--sync", dialog)
            desktop.run("xdotool", "key", "Escape")
        gone = wait_until(lambda: desktop.window(DIALOG_TITLE) is None and
                          len(desktop.windows_of(program.pid)) == 1, 10)
        check(gone, "Esc closes the dialog, now that nothing waits")
        desktop.run("xdotool", "windowactivate", "--sync", main)
        desktop.run("xdotool", "key", "alt+F4")
        try:
            code = program.wait(15)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, "Alt+F4 ends the program with 0 (%s)" % code)
        if failures:
            print(trace(), file=sys.stderr)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed (scripts/install-deps.sh installs them)" %
              ", ".join(missing))
        return 77
    server = SilentServer()
    desktop = Desktop()
    with tempfile.TemporaryDirectory() as scratch:
        try:
            check(desktop.managed, "openbox manages the display")
            journey(sys.argv[1], desktop, server, scratch)
        finally:
            desktop.close()
            server.close()
    print("%d failed" % len(failures) if failures else "all held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
