#!/usr/bin/python3
"""The RFC 2217 driver over slow, lossy and cut links, between two network namespaces.

    /usr/bin/python3 slow_link_test.py LINK_CLIENT PYSERIAL_SERVER

The test makes a client and a server namespace joined by a delaying wire (this kernel has no
netem: a vde_switch hub on a tap device in each namespace, joined by wirefilter with 50 ms each
way), runs pyserial's server (PYSERIAL_SERVER, on a socat pair) in one and the driver
(LINK_CLIENT, tests/rfc2217/link_client.cpp) in the other, and checks:

- over the slow link every function works, and a request of the program (the same driver call
  twice) takes about four one-way delays and not more: a call that changes several settings
  sends them all and then collects the answers; the same against ser2net (without DTR, RTS
  and break, which it does not answer on a pseudo-terminal), where a call with several answers
  may take one round trip more because ser2net's Nagle holds the later answers back;
- with every twentieth packet of the connection dropped each way (nftables, `numgen inc`, so
  runs repeat) every function still works within its time limit, though that limit follows the
  link's round trip (1 s here): an answer lost on the way comes back by TCP's retransmission;
- a link cut in the middle of a session gives 31 when the wait that follows the link is up
  (1 s here, not the most, 2 s), and once the link is back a new open works.

Exit 77 (skipped) only where namespaces or the tools cannot be had; 0 when every check held.
Everything it starts it ends, and each of its processes has a lifetime of its own.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ONE_WAY_MS = 50
# A request waits for its answer the smoothed round trip, four deviations and TCP's 200 ms, within
# 1 s and 2 s: over this link's 100 ms round trip, the least. A call may wait for a fence first.
ANSWER_LEAST_MS = 1000
ANSWER_MOST_MS = 2000
# Scheduling, the sanitizers and a busy machine; far below the 100 ms an extra round trip costs.
MARGIN_MS = 90
HOST = "10.217.0.2"  # the server namespace's own address, on the test's own wire
CLIENT_ADDRESS = "10.217.0.1/24"
PORT = 2217

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def run(*args, check_rc=True):
    r = subprocess.run(list(args), capture_output=True, text=True, timeout=30)
    if check_rc and r.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {r.stderr.strip()}")
    return r


class Link:
    """Two namespaces, a hub in each on a tap device, and the delaying wire between them."""

    def __init__(self):
        tag = f"qv{os.getpid()}"
        self.client, self.server = f"{tag}c", f"{tag}s"
        self.folder = tempfile.mkdtemp(prefix="qv-link-")
        self.processes = []

    def __enter__(self):
        for ns in (self.client, self.server):
            run("ip", "netns", "add", ns)
        for ns, tap in ((self.client, "tapc"), (self.server, "taps")):
            self.start("ip", "netns", "exec", ns, "vde_switch", "--hub", "--tap", tap, "--sock",
                       os.path.join(self.folder, tap))
        self.wait_for_sockets()
        # wirefilter keeps reading its standard input: a pipe that stays open, as
        # `sleep infinity |` would be.
        self.start("wirefilter", "-v",
                   f"{self.folder}/tapc:{self.folder}/taps", "-d", str(ONE_WAY_MS))
        for ns, tap, address in ((self.client, "tapc", CLIENT_ADDRESS),
                                 (self.server, "taps", HOST + "/24")):
            self.ns(ns, "ip", "link", "set", "lo", "up")
            self.ns(ns, "ip", "addr", "add", address, "dev", tap)
            self.ns(ns, "ip", "link", "set", tap, "up")
        return self

    def start(self, *args):
        log = open(os.path.join(self.folder, f"log{len(self.processes)}"), "w")
        self.processes.append(subprocess.Popen(list(args), stdin=subprocess.PIPE, stdout=log,
                                               stderr=subprocess.STDOUT))

    def wait_for_sockets(self):
        until = time.monotonic() + 10
        while not all(os.path.exists(os.path.join(self.folder, t, "ctl"))
                      for t in ("tapc", "taps")):
            if time.monotonic() > until:
                raise RuntimeError("vde_switch did not start")
            time.sleep(0.02)

    def ns(self, ns, *args, check_rc=True):
        return run("ip", "netns", "exec", ns, *args, check_rc=check_rc)

    def nft(self, script):
        r = subprocess.run(["ip", "netns", "exec", self.server, "nft", "-f", "-"], input=script,
                           capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise RuntimeError(f"nft: {r.stderr.strip()}")

    def __exit__(self, *_):
        for p in reversed(self.processes):
            p.terminate()
        for p in self.processes:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        for ns in (self.client, self.server):
            run("ip", "netns", "del", ns, check_rc=False)
        shutil.rmtree(self.folder, ignore_errors=True)


class Client:
    """The driver in the client namespace, one command and one answer a line."""

    def __init__(self, link, exe, port=PORT):
        self.p = subprocess.Popen(["ip", "netns", "exec", link.client, exe, HOST, str(port)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline().split()
        if len(answer) < 2:
            raise RuntimeError(f"the link client gave no answer to {line!r}")
        return int(answer[0]), float(answer[1]), (answer[2] if len(answer) > 2 else "")

    def call(self, function, parm="-", length=0):
        return self.ask(f"call {function:02x} {parm} {length}")

    def close(self):
        self.p.stdin.close()
        self.p.wait(10)


DCB = "70177017{hnd:02x}{flow:02x}0200001113"  # timeouts 6000, handshake, flow, 02h, 11h/13h

# (what, function, parameter, data length, talks to the server, ser2net can do it on a
# pseudo-terminal). Each runs twice, as the
# program issues every request; the order leaves the port as it found it.
FUNCTIONS = [
    ("set bit rate 19200", 0x41, "004b", 0, True, True),
    ("query bit rate", 0x61, "-", 2, True, True),
    ("set extended bit rate 9600", 0x43, "802500000100000000ff0000", 0, True, True),
    ("query extended bit rate", 0x63, "-", 12, True, True),
    ("set line 8N2", 0x42, "08000200", 0, True, True),
    ("query line", 0x62, "-", 4, True, True),
    ("set line 8N1", 0x42, "08000000", 0, True, True),
    ("break on", 0x4B, "-", 2, True, False),
    ("break off", 0x45, "-", 2, True, False),
    ("drop DTR and RTS", 0x46, "00fc", 2, True, False),
    ("raise DTR and RTS", 0x46, "03ff", 2, True, False),
    ("behave as XOFF received", 0x47, "-", 0, True, True),
    ("behave as XON received", 0x48, "-", 0, True, True),
    ("XON/XOFF both ways", 0x53, DCB.format(hnd=0x01, flow=0x43), 0, True, True),
    ("no flow control", 0x53, DCB.format(hnd=0x01, flow=0x40), 0, True, True),
    ("hardware flow control", 0x53, DCB.format(hnd=0x09, flow=0x80), 0, True, True),
    ("no flow control again", 0x53, DCB.format(hnd=0x01, flow=0x40), 0, True, True),
    ("transmit immediate", 0x44, "41", 0, False, True),
    ("query COM status", 0x64, "-", 1, False, True),
    ("query transmit status", 0x65, "-", 1, False, True),
    ("query modem output", 0x66, "-", 1, False, True),
    ("query modem input", 0x67, "-", 1, False, True),
    ("query receive queue", 0x68, "-", 4, False, True),
    ("query transmit queue", 0x69, "-", 4, False, True),
    ("query COM error", 0x6D, "-", 2, False, True),
    ("query COM event", 0x72, "-", 2, False, True),
    ("query DCB", 0x73, "-", 11, False, True),
    ("set enhanced mode off", 0x54, "0000000000000000", 0, False, True),
    ("query enhanced mode", 0x74, "-", 8, False, True),
]


def every_function(client, timed, ser2net=False):
    for what, function, parm, length, remote, on_ser2net in FUNCTIONS:
        if ser2net and not on_ser2net:
            continue
        rcs, total = [], 0.0
        for _ in range(2):
            rc, ms, _ = client.call(function, parm, length)
            rcs.append(rc)
            total += ms
            check(rc == 0 and ms <= ANSWER_MOST_MS,
                  f"{what} ({function:02X}h): rc {rc}, {ms:.0f} ms")
        if timed and remote:
            # ser2net leaves Nagle's algorithm on: of several answers it writes in pieces, the
            # later ones wait for the first one's acknowledgement, a round trip more per call at
            # most. The driver sent them all in one write all the same.
            allowed = 4 if not (ser2net and function in (0x42, 0x62)) else 6
            check(total <= allowed * ONE_WAY_MS + MARGIN_MS,
                  f"{what}: the program's request took {total:.0f} ms, at most {allowed} "
                  f"one-way delays ({allowed * ONE_WAY_MS} ms) and a margin")


def ser2net_over(link, exe):
    """The same timed run against ser2net in the server namespace, serving a socat pair."""
    if shutil.which("ser2net") is None:
        print("-- ser2net is not installed: its run over the slow link is left out")
        return
    served, peer = os.path.join(link.folder, "served"), os.path.join(link.folder, "peer")
    link.start("socat", f"pty,raw,echo=0,link={served}", f"pty,raw,echo=0,link={peer}")
    until = time.monotonic() + 10
    while not (os.path.exists(served) and os.path.exists(peer)) and time.monotonic() < until:
        time.sleep(0.02)
    hold = os.open(peer, os.O_RDWR | os.O_NOCTTY)  # keeps socat's pair while ser2net comes and goes
    try:
        config = os.path.join(link.folder, "ser2net.yaml")
        with open(config, "w") as f:
            f.write("connection: &quorvel\n"
                    f"  accepter: telnet(rfc2217),tcp,{HOST},{PORT + 1}\n"
                    f"  connector: serialdev,{os.path.realpath(served)},9600n81,local\n")
        link.start("ip", "netns", "exec", link.server, "ser2net", "-n", "-c", config, "-P",
                   os.path.join(link.folder, "ser2net.pid"))
        client = Client(link, exe, PORT + 1)
        try:
            rc = 1
            until = time.monotonic() + 20
            while rc != 0 and time.monotonic() < until:
                rc, ms, _ = client.ask("open")
                if rc != 0:
                    time.sleep(0.2)
            check(rc == 0, f"open ser2net over {ONE_WAY_MS} ms each way: rc {rc}")
            print(f"-- ser2net, {ONE_WAY_MS} ms each way (no DTR, RTS or break on its "
                  "pseudo-terminal)", flush=True)
            every_function(client, timed=True, ser2net=True)
            client.ask("close")
        finally:
            client.close()
    finally:
        os.close(hold)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    exe, server_script = sys.argv[1], sys.argv[2]
    missing = [t for t in ("ip", "vde_switch", "wirefilter", "nft", "socat")
               if shutil.which(t) is None]
    if missing:
        print(f"SKIP: {', '.join(missing)} missing (scripts/packages.d/rfc2217.list)")
        sys.exit(77)
    if os.geteuid() != 0 or run("ip", "netns", "add", f"qv{os.getpid()}probe",
                                check_rc=False).returncode != 0:
        print("SKIP: network namespaces cannot be made here (needs root)")
        sys.exit(77)
    run("ip", "netns", "del", f"qv{os.getpid()}probe")

    with Link() as link:
        link.start("ip", "netns", "exec", link.server, "/usr/bin/python3", server_script,
                   "--host", HOST, "--port", str(PORT), "--lifetime", "240")
        client = Client(link, exe)
        try:
            rc = 1
            until = time.monotonic() + 20
            while rc != 0 and time.monotonic() < until:  # the server may still be starting
                rc, ms, _ = client.ask("open")
                if rc != 0:
                    time.sleep(0.2)
            check(rc == 0, f"open over {ONE_WAY_MS} ms each way: rc {rc}, {ms:.0f} ms")

            print(f"-- {ONE_WAY_MS} ms each way", flush=True)
            every_function(client, timed=True)

            print("-- and every twentieth packet of the connection dropped each way", flush=True)
            link.nft(f"""table inet qvloss {{
                chain input {{ type filter hook input priority 0;
                    tcp dport {PORT} ct state established numgen inc mod 20 == 0 drop
                }}
                chain output {{ type filter hook output priority 0;
                    tcp sport {PORT} ct state established numgen inc mod 20 == 0 drop
                }}
            }}""")
            for _ in range(2):
                every_function(client, timed=False)
            link.nft("delete table inet qvloss")

            print("-- the link cut in the middle of the session", flush=True)
            link.nft(f"""table inet qvcut {{
                chain input {{ type filter hook input priority 0; tcp dport {PORT} drop; }}
                chain output {{ type filter hook output priority 0; tcp sport {PORT} drop; }}
            }}""")
            rc, ms, _ = client.call(0x61, "-", 2)
            check(rc == 31 and ANSWER_LEAST_MS - 5 <= ms <= ANSWER_LEAST_MS + MARGIN_MS,
                  f"query bit rate over the cut link: rc {rc} in {ms:.0f} ms")
            link.nft("delete table inet qvcut")
            client.ask("close")
            rc = 1
            until = time.monotonic() + 20
            while rc != 0 and time.monotonic() < until:  # the server lets the old client go
                rc, ms, _ = client.ask("open")
            check(rc == 0, f"open again once the link is back: rc {rc}")
            rc, ms, data = client.call(0x61, "-", 2)
            check(rc == 0 and data == "8025", f"query bit rate after reconnecting: rc {rc} {data}")
            client.ask("close")
        finally:
            client.close()

        ser2net_over(link, exe)

    print(f"{len(failures) == 0 and 1 or 0} passed, {len(failures) and 1 or 0} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
