#!/usr/bin/env python3
"""quorvel --probe as a user runs it: on the simulated port, on a pseudo-terminal (its settings
compared before and after), on a pseudo-terminal another process holds, and on a lab of ports
at once where one cannot be reached at all.

    probe_real_runs.py QUORVEL
"""
import fcntl
import json
import os
import pty
import signal
import socket
import struct
import subprocess
import sys
import termios
import threading
import time

QUORVEL = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def probe(*args, timeout=120):
    return subprocess.run([QUORVEL, "--probe", *args], capture_output=True, text=True,
                          timeout=timeout)


def json_file(path):
    with open(path) as f:
        return json.load(f)


class Pty:
    """A pseudo-terminal; this process keeps the master and a slave descriptor to compare
    the terminal's settings, opened before the probe so its exclusive use does not keep it out."""

    def __init__(self):
        self.master, slave = pty.openpty()
        self.path = os.ttyname(slave)
        self.watch = slave

    def settings(self):
        return termios.tcgetattr(self.watch)

    def close(self):
        os.close(self.watch)
        os.close(self.master)


def silent_server():
    """A TCP port that takes connections and never says a word: an RFC 2217 open there fails
    within its own bound."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    held = []

    def serve():
        while True:
            try:
                held.append(listener.accept()[0])
            except OSError:
                return

    threading.Thread(target=serve, daemon=True).start()
    return listener, listener.getsockname()[1]


def simulated_port(tmp):
    out = os.path.join(tmp, "sim.json")
    r = probe("COM3", "--lines", "--loop", "--json", out)
    check(r.returncode == 0, "sim: exit 0, got %d: %s" % (r.returncode, r.stderr[-400:]))
    report = json_file(out)
    check(report["summary"]["claims_but_does_not"] == 0, "sim: nothing claims but does not")
    check(report["not_restored"] == [], "sim: every setting put back")
    check("Restored: every setting" in r.stdout, "sim: the table says the port is restored")
    check(any(row["name"] == "byte sent arrives" and row["result"] == "honoured"
              for row in report["rows"]), "sim: the looped byte arrives")
    check("probe sim?loop: read every setting" in r.stderr, "sim: progress on standard error")

    # A null-modem cable to COM2 (the default map): what arrives is seen at the other port, and
    # without --lines neither end's lines move nor is a break sent.
    for lines in (True, False):
        out = os.path.join(tmp, "peer.json")
        r = probe("COM1", "--peer", "COM2", "--json", out, *(["--lines"] if lines else []))
        check(r.returncode == 0, "peer: exit 0, got %d: %s" % (r.returncode, r.stderr[-400:]))
        far = {row["name"]: row for row in json_file(out)["rows"]
               if row["name"] in ("DTR to DSR", "DTR to DCD", "RTS to CTS", "byte sent arrives",
                                  "break seen at the far end")}
        check(len(far) == 5, "peer: every check of the far end listed: %s" % sorted(far))
        for name, row in far.items():
            want = "honoured" if lines or name == "byte sent arrives" else "skipped"
            check(row["result"] == want, "peer, lines %s: %s %s, got %s (%s)" %
                  (lines, name, want, row["result"], row["detail"]))
        check("near end: events 0004h" in far["byte sent arrives"]["detail"],
              "peer: the near end's event word after the byte went: " +
              far["byte sent arrives"]["detail"])


def pseudo_terminal(tmp):
    p = Pty()
    before = p.settings()
    out = os.path.join(tmp, "pty.json")
    r = probe("tty:" + p.path, "--json", out)
    check(r.returncode == 0, "pty: exit 0, got %d: %s" % (r.returncode, r.stderr[-400:]))
    check(p.settings() == before, "pty: the terminal's settings are as before the probe")
    report = json_file(out)
    check(report["not_restored"] == [], "pty: nothing left unrestored")
    rows = {(row["function"], row["tried"]): row["result"] for row in report["rows"]}
    check(rows.get(("42h", "8M1")) == "refused", "pty: mark parity refused honestly")
    check(rows.get(("46h", "-")) == "skipped", "pty: no modem lines to switch")
    check(report["requests"] > 100, "pty: every function tried")

    # Another process holds the terminal through flock: the probe keeps out.
    holder = os.open(p.path, os.O_RDWR | os.O_NOCTTY)
    fcntl.flock(holder, fcntl.LOCK_EX)
    r = probe("tty:" + p.path)
    check(r.returncode == 3, "held pty: exit 3, got %d" % r.returncode)
    check("rc 99 (" in r.stdout, "held pty: the table says why: " + r.stdout)
    os.close(holder)

    # ... or through TIOCEXCL, which the kernel lets root's open through.
    holder = os.open(p.path, os.O_RDWR | os.O_NOCTTY)
    fcntl.ioctl(holder, termios.TIOCEXCL)
    r = probe("tty:" + p.path)
    check(r.returncode == 3, "exclusive pty: exit 3, got %d" % r.returncode)
    check("held by another process (TIOCEXCL)" in r.stdout, "exclusive pty: the table says why")
    fcntl.ioctl(holder, termios.TIOCNXCL)
    os.close(holder)
    p.close()


def lab(tmp):
    a, b = Pty(), Pty()
    before = (a.settings(), b.settings())
    listener, port = silent_server()
    out = os.path.join(tmp, "lab.json")
    started = time.monotonic()
    r = probe("sim?loop", "tty:" + a.path, "rfc2217://127.0.0.1:%d" % port, "tty:" + b.path,
              "--json", out)
    took = time.monotonic() - started
    check(r.returncode == 3, "lab: exit 3 (one port unreachable), got %d: %s" %
          (r.returncode, r.stderr[-400:]))
    for target in ("sim?loop", "tty:" + a.path, "tty:" + b.path):
        check("== " + target + "\n" in r.stdout, "lab: a table for " + target)
    summary = r.stdout[r.stdout.index("Summary of 4 ports"):].splitlines()[2:]
    check(len(summary) == 4 and sum(line.endswith("  0") for line in summary) == 3,
          "lab: three ports probed clean:\n" + "\n".join(summary))
    check("rc 31" in r.stdout, "lab: the unreachable port's open failed with 31")
    check(any(line.startswith("rfc2217://") and "not probed" in line and line.endswith("exit 3")
              for line in summary), "lab: the summary says the unreachable port was not probed")
    reports = json_file(out)["ports"]
    check(len(reports) == 4 and all(rep["port"] == "COM1" for rep in reports),
          "lab: four reports, each port as COM1")
    check((a.settings(), b.settings()) == before, "lab: both terminals put back")
    # The unreachable one costs its own bounded open, not the sum of everyone's time.
    check(took < 30, "lab: done in %.1f s" % took)
    listener.close()
    a.close()
    b.close()


def interrupted(tmp):
    """SIGTERM in the middle of a probe behind ser2net (where switching DTR off on a
    pseudo-terminal waits for an answer that never comes): the trials stop, the port is put
    back, and the exit status says which signal ended the run."""
    ser2net = next((p for p in ("/usr/sbin/ser2net", "/usr/bin/ser2net") if os.access(p, os.X_OK)),
                   None)
    check(ser2net is not None, "ser2net is installed (scripts/install-deps.sh)")
    if ser2net is None:
        return
    p = Pty()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    listener.close()
    config = os.path.join(tmp, "ser2net.yaml")
    with open(config, "w") as f:
        f.write("connection: &probe\n  accepter: telnet(rfc2217),tcp,127.0.0.1,%d\n"
                "  connector: serialdev,%s,9600n81,local\n" % (port, p.path))
    server = subprocess.Popen([ser2net, "-n", "-d", "-c", config, "-P",
                               os.path.join(tmp, "ser2net.pid")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
                break
            except OSError:
                time.sleep(0.05)
        time.sleep(0.3)
        out = os.path.join(tmp, "interrupted.json")
        run = subprocess.Popen([QUORVEL, "--probe", "rfc2217://127.0.0.1:%d" % port, "--lines",
                                "--json", out], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
        # Wait for the modem control step, then interrupt it.
        for line in run.stderr:
            if "46h set modem control" in line or "4Bh" in line:
                break
        run.send_signal(signal.SIGTERM)
        stdout, _ = run.communicate(timeout=60)
        check(run.returncode == 128 + signal.SIGTERM,
              "interrupted: exit 143, got %d" % run.returncode)
        check("Interrupted: the trials stopped early; the port was put back." in stdout,
              "interrupted: the table says so")
        report = json_file(out)
        check(report["interrupted"], "interrupted: the JSON says so")
        check(not any(row["function"] == "54h" for row in report["rows"]),
              "interrupted: nothing tried after the signal")
        # What an RFC 2217 client can never read back is said once, apart from what was left
        # changed, and is not counted: every setting it read was put back.
        for start in ("flow control", "DTR, RTS, break", "timeouts"):
            check(any(n.startswith(start) for n in report["caveats"]),
                  "interrupted: the report names %s as never read back" % start)
        check(report["not_restored"] == [] and report["restored"],
              "interrupted: every setting it read put back: %s" % report["not_restored"])
        check(report["summary"]["not_restored"] == 0, "interrupted: the caveats are not counted")

        # A second probe of the same server's port on this machine keeps out while the first
        # runs; the lock goes with the first.
        uri = "rfc2217://127.0.0.1:%d" % port
        lock = [os.path.join(d, "LCK..rfc2217-127.0.0.1-%d" % port)
                for d in ("/run/lock", "/var/lock", "/tmp")]
        first, held = held_in_the_middle(["--probe", uri])
        r = probe(uri)
        check(r.returncode == 3 and "held by another probe, process %d" % first.pid in r.stdout,
              "a second probe of one remote port: refused (exit %d): %s" %
              (r.returncode, r.stdout.strip()))
        drained(first, held)
        check(first.returncode == 0, "the first probe of the remote port ran: exit %d" %
              first.returncode)
        check(not any(os.path.exists(path) for path in lock), "the remote lock is gone")
        # Cut short by a signal, or with its standard error closed: the lock goes all the
        # same, and the report is whole.
        report = os.path.join(tmp, "remote.json")
        for sig in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
            with open(report, "w") as f:
                f.write("earlier\n")
            first, held = held_in_the_middle(["--probe", uri, "--json", report])
            first.send_signal(sig)
            drained(first, held)
            name = signal.Signals(sig).name
            check(first.returncode == 128 + sig, "remote, %s: exit %d" % (name, first.returncode))
            check(not any(os.path.exists(path) for path in lock), "remote, %s: the lock is gone" %
                  name)
            check(json_file(report)["interrupted"], "remote, %s: the report whole" % name)
        r = subprocess.run("%s --probe %s 2>&1 >/dev/null | head -1" % (QUORVEL, uri), shell=True,
                           capture_output=True, text=True, timeout=120)
        check(not any(os.path.exists(path) for path in lock), "remote, closed stderr: the lock "
              "is gone")
        r = probe(uri, uri)
        check("held by another probe" in r.stdout, "a lab of one remote port twice: the second "
              "keeps out")
        check(not any(os.path.exists(path) for path in lock), "the lab's remote lock is gone")

        # A lab: SIGINT for the parent alone reaches every child as SIGTERM; the parent waits
        # for them to put their ports back and ends with 130.
        time.sleep(0.5)
        out = os.path.join(tmp, "interrupted-lab.json")
        run = subprocess.Popen([QUORVEL, "--probe", "rfc2217://127.0.0.1:%d" % port, "sim?loop",
                                "--lines", "--json", out], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        for line in run.stderr:
            if "46h set modem control" in line and "rfc2217" in line:
                break
        run.send_signal(signal.SIGINT)
        stdout, _ = run.communicate(timeout=60)
        check(run.returncode == 128 + signal.SIGINT,
              "interrupted lab: exit 130, got %d" % run.returncode)
        reports = json_file(out)["ports"]
        check(reports[0].get("interrupted") is True, "interrupted lab: the remote port stopped")
        check("Summary of 2 ports" in stdout, "interrupted lab: the summary all the same")
    finally:
        server.terminate()
        server.wait(timeout=10)
        p.close()


TIOCGEXCL = 0x80045440


def exclusive(p):
    return struct.unpack("i", fcntl.ioctl(p.watch, TIOCGEXCL, b"\0" * 4))[0] != 0


F_SETPIPE_SZ = 1031


def held_in_the_middle(args, **popen):
    """Starts `quorvel args` with standard error a pipe of one page that nobody reads, most of
    it filled already: the probe (every child of a lab too) stops in the middle of its trials,
    at a write of its progress, until the pipe is read. Answers the process and the pipe's
    reading end."""
    read, write = os.pipe()
    fcntl.fcntl(write, F_SETPIPE_SZ, 4096)
    os.write(write, b"." * (4096 - 1200))
    run = subprocess.Popen([QUORVEL, *args], stdout=subprocess.PIPE, stderr=write, **popen)
    os.close(write)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        pending = struct.unpack("i", fcntl.ioctl(read, termios.FIONREAD, b"\0" * 4))[0]
        if pending >= 4096 - 200:
            break
        time.sleep(0.01)
    time.sleep(0.1)
    return run, read


def drained(run, read):
    """Reads the held pipe to its end and waits for the process; answers its standard output."""
    while os.read(read, 65536):
        pass
    os.close(read)
    stdout, _ = run.communicate(timeout=60)
    return stdout.decode(errors="replace")


def signals(tmp):
    """Every signal that would end the probe puts the terminal back instead: its settings as
    before, not exclusive, the report whole; a closed standard error ends nothing."""
    p = Pty()
    before = p.settings()
    # Standard error a pipe whose reader goes after one line: the probe's own writes fail.
    r = subprocess.run("%s --probe tty:%s 2>&1 >/dev/null | head -1" % (QUORVEL, p.path),
                       shell=True, capture_output=True, text=True, timeout=120)
    check(p.settings() == before and not exclusive(p),
          "closed stderr: the terminal as it was (%s)" % r.stdout.strip())
    report = os.path.join(tmp, "signalled.json")
    for sig in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE, signal.SIGALRM,
                signal.SIGTERM, signal.SIGUSR1, signal.SIGUSR2):
        with open(report, "w") as f:
            f.write("earlier\n")
        run, held = held_in_the_middle(["--probe", "tty:" + p.path, "--json", report])
        run.send_signal(sig)
        stdout = drained(run, held)
        name = signal.Signals(sig).name
        check(run.returncode == 128 + sig, "%s: exit %d, got %d" % (name, 128 + sig,
                                                                    run.returncode))
        check(p.settings() == before and not exclusive(p), "%s: the terminal as it was" % name)
        check(not any(os.path.exists(os.path.join(d, "LCK.." + os.path.basename(p.path)))
                      for d in ("/run/lock", "/var/lock")), "%s: no lock left on the terminal" % name)
        check("Interrupted" in stdout, "%s: the table says the run was cut short" % name)
        with open(report) as f:
            text = f.read()
        check(json.loads(text)["interrupted"], "%s: the report is whole and says so" % name)
        check(sorted(os.listdir(tmp)).count("signalled.json") == 1 and
              not any(n.startswith(".signalled.json") for n in os.listdir(tmp)),
              "%s: nothing left beside the report" % name)

    # A lab hung up as a process group: each child puts its own terminal back.
    a, b = Pty(), Pty()
    before = (a.settings(), b.settings())
    run, held = held_in_the_middle(["--probe", "tty:" + a.path, "tty:" + b.path],
                                   start_new_session=True)
    os.killpg(run.pid, signal.SIGHUP)
    stdout = drained(run, held)
    check(run.returncode == 128 + signal.SIGHUP,
          "hung up lab: exit 129, got %d" % run.returncode)
    check((a.settings(), b.settings()) == before and not exclusive(a) and not exclusive(b),
          "hung up lab: both terminals as they were")
    check(stdout.count("Interrupted") == 2, "hung up lab: both children were cut short")
    a.close()
    b.close()
    p.close()


def order_and_names():
    """Several ports: the tables in the order given, each headed by the name given, two alike
    told apart."""
    for _ in range(3):
        r = probe("sim?loop", "COM1", "COM3", "COM3")
        heads = [line for line in r.stdout.splitlines() if line.startswith("== ")]
        check(heads == ["== sim?loop", "== COM1 = sim?peer=COM2", "== COM3 = sim?loop #1",
                        "== COM3 = sim?loop #2"], "lab: the tables in the order given: %s" % heads)
    r = probe("sim?loop")
    check(r.stdout.startswith("Port sim?loop\n"), "a URI heads its own table: " +
          r.stdout.splitlines()[0])
    r = probe("COM3")
    check(r.stdout.startswith("Port COM3 = sim?loop\n"), "a COM name heads its table with "
          "its URI: " + r.stdout.splitlines()[0])


def reasons(tmp):
    """A failure says why beside its code: an injected fault, a refused connection and a silent
    server no longer all read rc 31 alone."""
    out = os.path.join(tmp, "reasons.json")
    r = probe("sim?loop&fail=62h", "--json", out)
    row = next(row for row in json_file(out)["rows"] if row["function"] == "62h")
    check(row["reason"] == "injected" and "rc 31 (injected)" in row["detail"],
          "an injected fault says so: %s" % row)
    refused = socket.socket()
    refused.bind(("127.0.0.1", 0))
    port = refused.getsockname()[1]
    refused.close()  # nothing listens there now
    listener, silent = silent_server()
    why = {}
    for name, uri in (("refused", "rfc2217://127.0.0.1:%d" % port),
                      ("silent", "rfc2217://127.0.0.1:%d" % silent)):
        r = probe(uri, "--json", out)
        report = json_file(out)
        why[name] = report.get("open_reason", "")
        check(r.returncode == 3 and "rc 31 (%s)" % why[name] in r.stdout,
              "%s: the table gives the reason: %s" % (name, r.stdout.strip()))
    check(len({why["refused"], why["silent"], "injected"}) == 3,
          "three failures, three reasons: %s" % why)
    listener.close()


def usage():
    r = probe("COM1", "--loop", "--peer", "COM2")
    check(r.returncode == 2, "usage: exit 2")
    check(r.stderr == "quorvel: --probe: --peer and --loop exclude each other\n",
          "usage: one line: " + r.stderr)
    r = probe("COM3", "--json", "/nonexistent/report.json")
    check(r.returncode == 2 and r.stdout == "",
          "an unwritable report is bad usage, found before the port is probed")
    r = subprocess.run([QUORVEL, "--help"], capture_output=True, text=True)
    check("quorvel --probe COMn|URI..." in r.stdout, "--help names --probe")


def main():
    if not os.access(QUORVEL, os.X_OK):
        print("SKIPPED: no quorvel executable at", QUORVEL)
        return 77
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        simulated_port(tmp)
        pseudo_terminal(tmp)
        lab(tmp)
        interrupted(tmp)
        signals(tmp)
        order_and_names()
        reasons(tmp)
        usage()
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
