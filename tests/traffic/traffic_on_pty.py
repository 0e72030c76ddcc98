#!/usr/bin/env python3
"""quorvel --traffic through the termios driver on pseudo-terminals.

    traffic_on_pty.py QUORVEL

The far ends are played here on the masters: a loopback plug (what the terminal sends comes
back), a null-modem pair (two terminals, each one's output the other's input), and a pair that
damages every 97th byte, the check's negative control. Every terminal must read the same with
`stty -a` after the run as before it, also when a signal cuts the run short. Exit 77 (skipped)
when there is no Quorvel build yet.
"""
import json
import os
import select
import signal
import subprocess
import sys
import tempfile
import threading

BOUND_S = 60  # for a run of one second; never waited for when all is well


def fail(why, detail=""):
    print(f"FAIL: {why}\n{detail}")
    sys.exit(1)


def stty(path):
    return subprocess.run(["stty", "-a", "-F", path], capture_output=True, text=True).stdout


class FarEnd:
    """Copies what each master reads to a master, until stopped: `routes` maps a master to the
    master its bytes go to; `damage` flips a bit in every 97th byte copied."""

    def __init__(self, routes, damage=False):
        self.routes = routes
        self.damage = damage
        self.count = 0
        self.stop_r, self.stop_w = os.pipe()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while True:
            ready, _, _ = select.select(list(self.routes) + [self.stop_r], [], [], 5)
            if self.stop_r in ready:
                return
            for src in ready:
                try:
                    data = bytearray(os.read(src, 4096))
                except OSError:
                    continue  # the terminal is not open at the moment
                if self.damage:
                    for i in range(len(data)):
                        self.count += 1
                        if self.count % 97 == 0:
                            data[i] ^= 0x04
                dst = self.routes[src]
                while data:
                    _, writable, _ = select.select([], [dst], [], 5)
                    if not writable:
                        break
                    data = data[os.write(dst, data):]

    def stop(self):
        os.write(self.stop_w, b"x")
        self.thread.join(10)


def terminal():
    master, slave = os.openpty()
    path = os.ttyname(slave)
    os.close(slave)
    return master, path


def traffic(quorvel, args, expect_status, json_path):
    r = subprocess.run([quorvel, "--traffic", *args, "--seconds", "1", "--json", json_path],
                       capture_output=True, text=True, timeout=BOUND_S)
    if r.returncode != expect_status:
        fail(f"{args}: exit status {r.returncode}, expected {expect_status}", r.stdout + r.stderr)
    with open(json_path) as f:
        return json.load(f), r.stdout


def check_put_back(paths, before):
    for path, seen in zip(paths, before):
        if stty(path) != seen:
            fail(f"{path} is not as it was", f"before:\n{seen}\nafter:\n{stty(path)}")


def main():
    quorvel = sys.argv[1]
    if not os.access(quorvel, os.X_OK):
        print("SKIPPED: no quorvel build")
        sys.exit(77)
    work = tempfile.mkdtemp()
    report = os.path.join(work, "traffic.json")

    # A loopback plug.
    master, path = terminal()
    before = [stty(path)]
    far = FarEnd({master: master})
    got, table = traffic(quorvel, [f"tty:{path}", "--loop"], 0, report)
    far.stop()
    (d,) = got["directions"]
    if d["sent"] == 0 or d["lost"] or d["damaged"] or d["received"] != d["sent"]:
        fail("the loopback did not carry the pattern whole", table)
    check_put_back([path], before)

    # A null-modem pair, both directions at once; then the same with a damaging cable.
    for damage, status in ((False, 0), (True, 1)):
        m1, p1 = terminal()
        m2, p2 = terminal()
        before = [stty(p1), stty(p2)]
        far = FarEnd({m1: m2, m2: m1}, damage=damage)
        got, table = traffic(quorvel, [f"tty:{p1}", "--peer", f"tty:{p2}", "--rate", "57600"],
                             status, report)
        far.stop()
        if len(got["directions"]) != 2:
            fail("a pair is two directions", table)
        for d in got["directions"]:
            if d["sent"] == 0:
                fail("nothing was sent", table)
            if damage and d["damaged"] == 0:
                fail("the damaging cable went unseen: the check proves nothing", table)
            if not damage and (d["lost"] or d["damaged"] or d["received"] != d["sent"]):
                fail("the pair did not carry the pattern whole", table)
        check_put_back([p1, p2], before)
        for m in (m1, m2):
            os.close(m)

    # A signal cuts a long run short: the terminal is put back all the same.
    master, path = terminal()
    before = [stty(path)]
    far = FarEnd({master: master})
    proc = subprocess.Popen([quorvel, "--traffic", f"tty:{path}", "--loop", "--seconds", "30"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    threading.Event().wait(0.5)
    proc.send_signal(signal.SIGTERM)
    out, err = proc.communicate(timeout=BOUND_S)
    far.stop()
    if proc.returncode != 128 + signal.SIGTERM:
        fail(f"exit status {proc.returncode} after SIGTERM", out + err)
    if "Cut short by a signal." not in out:
        fail("the table does not say the run was cut short", out)
    check_put_back([path], before)
    print("ok")


if __name__ == "__main__":
    main()
