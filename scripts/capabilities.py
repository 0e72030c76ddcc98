#!/usr/bin/python3
"""Makes docs/capabilities.md from real runs of `quorvel --probe`: the simulated port, a Linux
pseudo-terminal, ser2net serving a pseudo-terminal, a server built on pyserial's PortManager,
and Linux's own drivers in the serial tests' qemu guest, which runs the probe on each of its
ports: the 8250 on an emulated 16550A (in loopback), ftdi_sio on QEMU's FT232, cdc_acm, the
gadget's tty and usbserial's generic driver on the USB serial gadget (each with its peer),
cp210x, pl2303 and ch341 on stand-ins of the chips (tests/tty/qemu/usb_chip.c), the 8250's PCI
face on QEMU's pci-serial-2x and the virtio console (each with its card's other port for
peer), ttyprintk and the virtual console.

    scripts/capabilities.py [BUILD_DIR] [--out docs/capabilities.md]
                            [--skip-qemu | --qemu-reports DIR]

BUILD_DIR (default build/) holds a build with bin/quorvel. Every run's JSON is kept beside the
build in BUILD_DIR/capabilities/. A port that cannot be reached here (no qemu, no ser2net) gets
a column that says so, and the script says so on standard error.
"""
import argparse
import json
import os
import pty
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def free_tcp_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_listening(port, limit=10.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


class Runner:
    def __init__(self, build, keep):
        self.quorvel = os.path.join(build, "bin", "quorvel")
        self.keep = keep
        os.makedirs(keep, exist_ok=True)

    def probe(self, name, *args):
        out = os.path.join(self.keep, name + ".json")
        if os.path.exists(out):
            os.remove(out)
        started = time.monotonic()
        r = subprocess.run([self.quorvel, "--probe", *args, "--json", out], capture_output=True,
                           text=True, timeout=600)
        took = time.monotonic() - started
        if not os.path.exists(out):
            return {"error": "no report (exit %d): %s" % (r.returncode, r.stderr.strip()[-300:])}
        with open(out) as f:
            report = json.load(f)
        report["seconds"] = took
        return report


def run_sim(runner):
    return runner.probe("sim", "COM3", "--lines", "--loop")


def run_pty(runner):
    master, slave = pty.openpty()
    path = os.ttyname(slave)
    try:
        return runner.probe("pty", "tty:" + path, "--lines")
    finally:
        os.close(slave)
        os.close(master)


def run_ser2net(runner):
    ser2net = next((p for p in ("/usr/sbin/ser2net", "/usr/bin/ser2net") if os.access(p, os.X_OK)),
                   None)
    if ser2net is None:
        return {"error": "ser2net is not installed"}
    master, slave = pty.openpty()
    path = os.ttyname(slave)
    port = free_tcp_port()
    with tempfile.TemporaryDirectory() as tmp:
        config = os.path.join(tmp, "ser2net.yaml")
        with open(config, "w") as f:
            f.write("connection: &probe\n"
                    "  accepter: telnet(rfc2217),tcp,127.0.0.1,%d\n"
                    "  connector: serialdev,%s,9600n81,local\n" % (port, path))
        server = subprocess.Popen([ser2net, "-n", "-d", "-c", config, "-P",
                                   os.path.join(tmp, "pid")], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            if not wait_listening(port):
                return {"error": "ser2net did not start listening"}
            time.sleep(0.3)  # the check above was a connection too; let ser2net finish with it
            return runner.probe("ser2net", "rfc2217://127.0.0.1:%d" % port, "--lines")
        finally:
            server.terminate()
            server.wait(timeout=10)
            os.close(slave)
            os.close(master)


def run_pyserial(runner):
    script = os.path.join(TOP, "tests", "rfc2217", "pyserial_server.py")
    server = subprocess.Popen(["/usr/bin/python3", script, "--lifetime", "300"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = server.stdout.readline()
        if not line.startswith("READY"):
            return {"error": "the pyserial server did not start: " + line.strip()}
        port = dict(kv.split("=") for kv in line.split()[1:])["port"]
        return runner.probe("pyserial", "rfc2217://127.0.0.1:%s" % port, "--lines")
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(timeout=10)


def run_qemu(runner, build):
    """Linux's drivers under qemu: the serial tests' own guest runs the probe on each of its
    ports and leaves their JSON in its work folder."""
    work = os.path.join(build, "tests", "tty", "qemu-work")
    for name in QEMU_REPORTS.values():
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    r = subprocess.run([os.path.join(TOP, "tests", "tty", "qemu", "run.sh"), build],
                       capture_output=True, text=True, timeout=1500)
    return guest_reports(runner, work, "run.sh exit %d" % r.returncode)


# The guest's probe runs (tests/tty/qemu/runs), by column.
GUEST_COLUMNS = ["8250", "ftdi_sio", "cdc_acm", "g_serial", "usbserial", "cp210x", "pl2303",
                 "ch341", "8250_pci", "hvc", "ttyprintk", "vt"]
QEMU_REPORTS = {key: "probe-%s.json" % key for key in GUEST_COLUMNS}


def guest_reports(runner, work, why):
    """The reports the guest's probes left in `work`, each with the guest's own checks of its
    port by their witness (the runs of tests/tty/qemu/runs and how they ended)."""
    checks = {}
    try:
        with open(os.path.join(work, "console.log"), errors="replace") as f:
            for line in f:
                fields = line.split()
                if len(fields) == 4 and fields[:2] == ["QV-RC", "run"]:
                    checks[fields[2]] = fields[3] == "0"
    except OSError:
        pass
    reports = {}
    for key, name in QEMU_REPORTS.items():
        path = os.path.join(work, name)
        try:
            with open(path) as f:
                reports[key] = json.load(f)
        except (OSError, ValueError):
            reports[key] = {"error": "the guest left no probe report (%s)" % why}
            continue
        reports[key]["guest_checks"] = checks
        with open(os.path.join(runner.keep, key + ".json"), "w") as f:
            json.dump(reports[key], f)
    return reports


def check_failed(report, run):
    """Whether the guest's check `run` (tests/tty/qemu/runs) failed in the run that made
    `report`."""
    return report.get("guest_checks", {}).get(run) is False


COLUMNS = [
    ("sim", "simulated port (`sim?loop`, `--loop --lines`)"),
    ("pty", "Linux pseudo-terminal (`tty:`, `--lines`)"),
    ("8250", "Linux 8250, 16550A under qemu, in loopback (`--loop --lines`)"),
    ("ftdi_sio", "Linux ftdi_sio, QEMU's FT232 (`--lines`)"),
    ("cdc_acm", "Linux cdc_acm on the USB serial gadget (dummy_hcd), ttyGS0 its peer "
                "(`--peer --lines`)"),
    ("g_serial", "the USB serial gadget's tty (ttyGS0, u_serial), ttyACM0 its peer "
                 "(`--peer --lines`)"),
    ("usbserial", "Linux usbserial's generic driver on the USB serial gadget, ttyGS0 its peer "
                  "(`--peer --lines`)"),
    ("cp210x", "Linux cp210x on a stand-in CP2104 (FunctionFS on dummy_hcd) (`--lines`)"),
    ("pl2303", "Linux pl2303 on a stand-in PL2303 H (FunctionFS on dummy_hcd) (`--lines`)"),
    ("ch341", "Linux ch341 on a stand-in CH341, version 31h (FunctionFS on dummy_hcd) "
              "(`--lines`)"),
    ("8250_pci", "Linux 8250 on QEMU's pci-serial-2x, the card's other port its peer over a "
                 "null-modem cable (`--peer --lines`)"),
    ("hvc", "Linux virtio console (hvc0), a second one its peer over a null-modem cable "
            "(`--peer --lines`)"),
    ("ttyprintk", "Linux ttyprintk, which writes to the kernel log (`--lines`)"),
    ("vt", "Linux virtual console (tty1, on QEMU's VGA text screen) (`--lines`)"),
    ("ser2net", "ser2net on a pseudo-terminal (`rfc2217://`, `--lines`)"),
    ("pyserial", "pyserial `PortManager` on a pseudo-terminal (`rfc2217://`, `--lines`)"),
]

SHORT = {
    "answers": "answers",
    "honoured": "honoured",
    "honoured, coupled": "**coupled**",
    "refused": "refused",
    "claims but does not": "**claims, does not**",
    "changed though refused": "**changed, refused**",
    "fails": "fails",
    "not there": "not there",
    "skipped": "skipped",
    "not wired": "not wired",
}


def cell(text):
    return text.replace("|", "\\|")


def versions(build):
    """What the runs ran on, as far as it can be told here."""
    found = []
    try:
        out = subprocess.run(["/usr/sbin/ser2net", "-v"], capture_output=True, text=True).stdout
        found.append("ser2net " + out.split()[-1])
    except (OSError, IndexError):
        pass
    try:
        out = subprocess.run(["/usr/bin/python3", "-c", "import serial; print(serial.__version__)"],
                             capture_output=True, text=True).stdout.strip()
        found.append("pyserial " + out)
    except OSError:
        pass
    found.append("host kernel " + os.uname().release)
    console = os.path.join(build, "tests", "tty", "qemu-work", "console.log")
    try:
        with open(console, errors="replace") as f:
            for line in f:
                if "QV-BEGIN Linux version " in line:
                    found.append("guest kernel " + line.split("Linux version ")[1].split()[0])
                    break
    except OSError:
        pass
    return found


def result_of(report, function, tried=None, name=None):
    for row in report.get("rows", []):
        if row["function"] == function and (tried is None or row["tried"] == tried) and \
                (name is None or row["name"] == name):
            return row["result"]
    return None


def served_terminal_claims(reports, key):
    """Line and rate settings a server on a pseudo-terminal answers as honoured that the
    terminal itself refuses (the pty column, same kernel): the server answered with what was
    asked, not with what its terminal took, so no client can see it through the protocol."""
    pty = reports.get("pty", {})
    if "error" in pty:
        return []
    found = []
    for row in reports[key].get("rows", []):
        if row["function"] in ("41h", "42h", "43h") and row["result"] == "honoured" and \
                result_of(pty, row["function"], row["tried"]) == "refused":
            found.append("%s %s" % (row["function"], row["tried"]))
    return found


# What explains a finding, where the probe alone cannot tell: each remark stands only while the
# run shows the finding it explains.
STAND_IN = ("QEMU has no model of this chip: the driver runs against a stand-in of ours "
            "(tests/tty/qemu/usb_chip.c), whose log of every control request and byte the driver "
            "sent is the witness; what the stand-in answers back (part number, version, "
            "registers, the line read back) is ours, and so are the rows that rest on it")
# What a reader of a port's findings must know first, whatever the run found.
CONTEXT = {
    "cp210x": [STAND_IN],
    "pl2303": [STAND_IN],
    "ch341": [STAND_IN,
              "ch341 writes the line control register only on chips of version 30h and later "
              "(the stand-in says 31h); on an older chip Linux sends no line settings at all, "
              "whatever every 42h reads back, and the version cannot be read from user space"],
}
HOLD_LEAKS = ("47h is honoured, yet the byte sent with 44h during the hold reached the far end "
              "before 48h (the guest's hold check, watching the far end)")
NO_RATE_RANGE = ("63h reports a range of rates on a terminal that has none of its own (the "
                 "guest's rate check wants the current rate as minimum and maximum)")
REMARKS = {
    "cdc_acm": [
        (lambda r: check_failed(r, "acm-hold"), HOLD_LEAKS),
        (lambda r: check_failed(r, "acm-one-and-half"),
         "5 data bits with 1.5 stop bits is answered 0 and reads back as 1.5, yet usbmon shows "
         "cdc_acm sending SET_LINE_CODING with bCharFormat 2, two stop bits: a claim only the "
         "witness on the bus sees"),
        (lambda r: result_of(r, "46h", "on, off", "DTR to DSR") == "fails",
         "the far end, the gadget's tty, has no modem lines (22 there): the line checks can tell "
         "nothing"),
    ],
    "g_serial": [
        (lambda r: check_failed(r, "gs-hold"), HOLD_LEAKS),
        (lambda r: check_failed(r, "gs-rate"), NO_RATE_RANGE),
    ],
    "ch341": [
        (lambda r: check_failed(r, "ch341-one-and-half"),
         "5 data bits with 1.5 stop bits is answered 0 and reads back as 1.5, yet the stand-in's "
         "log shows ch341 writing 2 stop bits (04h) into the chip's line control register"),
    ],
    "8250_pci": [
        (lambda r: result_of(r, "46h", "on, off", "RTS to CTS") == "claims but does not",
         "the card's ports are joined by a cable of QEMU's socket character devices, which "
         "carries no modem lines and no break: the emulated 16550 shows CTS, DSR and DCD on "
         "whatever the peer sets, and the peer sees no break, so those rows speak of the "
         "emulation, not of the 8250 driver (which took both break requests)"),
    ],
    "hvc": [
        (lambda r: check_failed(r, "hvc-hold"), HOLD_LEAKS),
        (lambda r: check_failed(r, "hvc-rate"), NO_RATE_RANGE),
    ],
    "ttyprintk": [
        (lambda r: check_failed(r, "printk-hold"), HOLD_LEAKS.replace(
            "reached the far end", "reached the kernel log")),
        (lambda r: check_failed(r, "printk-rate"), NO_RATE_RANGE),
    ],
    "vt": [
        (lambda r: check_failed(r, "vt-hold"), HOLD_LEAKS.replace(
            "reached the far end", "reached the screen")),
        (lambda r: check_failed(r, "vt-rate"), NO_RATE_RANGE),
    ],
    "usbserial": [
        (lambda r: check_failed(r, "generic-hold"), HOLD_LEAKS),
        (lambda r: check_failed(r, "generic-rate"), NO_RATE_RANGE),
    ],
    "8250": [
        (lambda r: result_of(r, "4Bh", name="break seen at the far end") == "claims but does not",
         "QEMU's emulated 16550A carries the bytes back in loopback but no break, and raises no "
         "modem status change there either (the event word stays 0000h after DTR and RTS "
         "moved): the far end's rows speak of the emulation as much as of the 8250 driver, "
         "which took both break requests (4Bh and 45h honoured)"),
    ],
    "ser2net": [
        (lambda r: result_of(r, "46h", "DTR off") == "fails",
         "on a pseudo-terminal, which has no modem lines, ser2net leaves every request to switch "
         "DTR or RTS unanswered: each such step fails at the driver's bound of 2 s (hence the "
         "time above), and DTR and RTS stay as the session had them"),
        (lambda r: result_of(r, "45h", "off") == "refused",
         "ser2net answers every break request on a pseudo-terminal, and the query before any "
         "request, with \"break on\": so 45h is refused (the server says it kept break on), "
         "and break reads on after the run"),
    ],
}


# The table's rows by function in this order, whichever port tried a value first: the queries,
# the settings, then what a second end shows; anything else after them, by function and name.
SETTINGS = [("41h", "set bit rate"), ("43h", "set extended bit rate"), ("42h", "set line control"),
            ("46h", "set modem control"), ("4Bh", "set break on"), ("45h", "set break off"),
            ("44h", "transmit byte immediate"), ("47h", "behave as XOFF received"),
            ("48h", "behave as XON received"), ("53h", "set device control block"),
            ("54h", "set enhanced mode")]
SECOND_END = [("46h", "DTR to DSR"), ("46h", "DTR to DCD"), ("46h", "RTS to CTS"),
              ("44h", "byte sent arrives"), ("47h", "byte held by 47h until 48h"),
              ("4Bh", "break seen at the far end")]


def natural(text):
    """Numbers in a text compared as numbers: write timeout 99 before write timeout 499."""
    return [(0, float(part), "") if re.fullmatch(r"\d+(\.\d+)?", part) else (1, 0.0, part)
            for part in re.findall(r"\d+(?:\.\d+)?|\D+", text)]


def row_order(key):
    function, name, tried = key
    if name.startswith("query "):
        group = (0, int(function[:2], 16), "")
    elif (function, name) in SETTINGS:
        group = (1, SETTINGS.index((function, name)), "")
    elif (function, name) in SECOND_END:
        group = (2, SECOND_END.index((function, name)), "")
    else:
        group = (3, int(function[:2], 16), name)
    framing = re.fullmatch(r"([5-8])([NOEMS])(1|1\.5|2)", tried)
    if function == "42h" and framing:
        value = [(0, float(framing[1]) * 100 + "NOEMS".index(framing[2]) * 10 +
                  float(framing[3]), "")]
    else:
        value = natural(tried)
    return group, value


def markdown(reports, found):
    lines = [
        "# What each serial driver really honours",
        "",
        "Made by `scripts/capabilities.py` from real runs of `quorvel --probe` on the ports this",
        "machine can reach; do not edit by hand. Each run reads every setting, tries legal values",
        "for every settable function, each followed by its query, and puts every setting back.",
        "Ran on: " + ", ".join(found) + ".",
        "",
        "| verdict | meaning |",
        "|---|---|",
        "| honoured | accepted and read back as set |",
        "| coupled | accepted and read back as set, and another setting changed with it (named below) |",
        "| refused | not accepted (87), and nothing changed: the driver says honestly that the port cannot |",
        "| claims, does not | accepted, yet what was asked reads back otherwise (named below) |",
        "| changed, refused | not accepted, yet something changed |",
        "| fails | 31 or no answer in time |",
        "| not there | 22: the function does not exist on this port |",
        "| not wired | a second-end check: the far end has no such line wired |",
        "",
    ]
    names = [c for c, _ in COLUMNS]
    lines.append("| port | driver | requests | time of the rows' requests | exit |")
    lines.append("|---|---|---|---|---|")
    for key, title in COLUMNS:
        r = reports[key]
        if "error" in r:
            lines.append("| %s | %s | - | - | not run: %s |" % (key, title, cell(r["error"])))
        else:
            # The trials' and queries' own times (the guest's runs have no other clock).
            ms = sum(row["ms"] for row in r["rows"])
            lines.append("| %s | %s | %d | %.1f ms | %d |" % (key, title, r["requests"], ms,
                                                              r["exit"]))
    lines.append("")

    order = sorted({(row["function"], row["name"], row["tried"])
                    for key in names for row in reports[key].get("rows", [])}, key=row_order)
    lines.append("| fn | function | tried | " + " | ".join(names) + " |")
    lines.append("|---|---|---|" + "---|" * len(names))
    notes = {key: [] for key in names}
    for k in order:
        cells = []
        for key in names:
            r = reports[key]
            row = next((x for x in r.get("rows", []) if (x["function"], x["name"], x["tried"]) == k),
                       None)
            if row is None:
                cells.append("-")
                continue
            cells.append(SHORT.get(row["result"], row["result"]))
            if row["result"] in ("honoured, coupled", "claims but does not",
                                 "changed though refused", "fails", "not wired"):
                notes[key].append("%s %s %s: %s (%s)" % (k[0], k[1], k[2], row["result"],
                                                         row["detail"]))
        lines.append("| %s | %s | %s | %s |" % (k[0], cell(k[1]), cell(k[2]), " | ".join(cells)))
    lines.append("")
    lines.append("## Per port")
    for key, title in COLUMNS:
        r = reports[key]
        lines.append("")
        lines.append("### %s: %s" % (key, title))
        lines.append("")
        if "error" in r:
            lines.append("Not run here: %s." % r["error"])
            continue
        lines.extend("- " + text for text in CONTEXT.get(key, []))
        for n in notes[key]:
            lines.append("- " + n)
        remarks = [text for applies, text in REMARKS.get(key, []) if applies(r)]
        if not notes[key] and not remarks:
            lines.append("- every function it has is honoured or refused honestly")
        claims = served_terminal_claims(reports, key) if r["device"].startswith("rfc2217://") \
            else []
        if claims:
            lines.append("- honoured as the server answers, yet the pseudo-terminal it serves "
                         "refuses it (the pty column): the server answered with what was asked, "
                         "a claim no client can see: " + ", ".join(claims))
        lines.extend("- " + text for text in remarks)
        refused = ["%s %s" % (row["function"], row["tried"]) for row in r["rows"]
                   if row["result"] == "refused"]
        if refused:
            lines.append("- refuses honestly (87, nothing changed): " + ", ".join(refused))
        missing = sorted({row["function"] for row in r["rows"] if row["result"] == "not there"})
        if missing:
            lines.append("- not there (22): " + ", ".join(missing))
        if r["not_restored"]:
            lines.append("- could not be restored:")
            for n in r["not_restored"]:
                lines.append("  - " + n)
        else:
            lines.append("- every setting the probe changed read back as it was found")
        for key, heading in (("servers_word", "the server's word, not seen on the device"),
                             ("caveats", "never read back by this driver, on any port")):
            if r.get(key):
                lines.append("- %s:" % heading)
                lines.extend("  - " + n for n in r[key])
    lines.append("")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(TOP, "build"))
    parser.add_argument("--out", default=os.path.join(TOP, "docs", "capabilities.md"))
    parser.add_argument("--skip-qemu", action="store_true")
    parser.add_argument("--qemu-reports", metavar="DIR",
                        help="take the guest's reports from DIR (as tests/tty/qemu left them) "
                             "instead of running the emulator")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    runner = Runner(build, os.path.join(build, "capabilities"))
    reports = {}
    for key, run in (("sim", run_sim), ("pty", run_pty), ("ser2net", run_ser2net),
                     ("pyserial", run_pyserial)):
        print("probing", key, file=sys.stderr)
        reports[key] = run(runner)
    if args.skip_qemu:
        for key in GUEST_COLUMNS:
            reports[key] = {"error": "qemu run left out (--skip-qemu)"}
    elif args.qemu_reports:
        reports.update(guest_reports(runner, args.qemu_reports, "none in " + args.qemu_reports))
    else:
        print("probing Linux's drivers under qemu", file=sys.stderr)
        reports.update(run_qemu(runner, build))
    for key, r in reports.items():
        if "error" in r:
            print("capabilities: %s not run: %s" % (key, r["error"]), file=sys.stderr)
    with open(args.out, "w") as f:
        f.write(markdown(reports, versions(build)))
    print("wrote", args.out, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
