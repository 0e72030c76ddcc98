#!/usr/bin/env python3
"""docs/capabilities.md against the drivers as they are: scripts/capabilities.py runs the probes
of the ports this machine reaches, and every verdict of the committed table must be what the
drivers give now. A column is compared where its result can be the same: the simulated port
always, the pseudo-terminal and the servers on it only on the host kernel (and server version)
the committed table ran on, the guest's drivers when the emulator test (which runs first) left
reports from this build's quorvel on the guest kernel the table ran on.

    capabilities_current.py BUILD_DIR
"""
import importlib.util
import os
import re
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOC = os.path.join(TOP, "docs", "capabilities.md")


def guest_columns():
    """The guest's columns and their report files, as scripts/capabilities.py names them."""
    found = importlib.util.spec_from_file_location(
        "capabilities", os.path.join(TOP, "scripts", "capabilities.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.QEMU_REPORTS


def parse(text):
    """The verdict table as {(fn, function, tried): {column: cell}}, and what it ran on."""
    ran_on = {}
    match = re.search(r"^Ran on: (.*)\.$", text, re.MULTILINE)
    if match:
        for part in match.group(1).split(", "):
            name, _, version = part.rpartition(" ")
            ran_on[name] = version
    lines = text.splitlines()
    # Ports the run could not reach (no ser2net here, no emulator run) say "not run".
    ran_on["unreached"] = [line.split("|")[1].strip() for line in lines
                           if line.startswith("| ") and "| not run: " in line]
    start = next(i for i, line in enumerate(lines) if line.startswith("| fn | function | tried |"))
    columns = [c.strip() for c in lines[start].strip("|").split("|")][3:]
    table = {}
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", line.strip("|"))]
        table[tuple(cells[:3])] = dict(zip(columns, cells[3:]))
    return table, ran_on


def main():
    build = os.path.abspath(sys.argv[1])
    if not os.access(os.path.join(build, "bin", "quorvel"), os.X_OK):
        print("SKIPPED: no quorvel in", build)
        return 77
    with open(DOC) as f:
        committed, committed_on = parse(f.read())
    # The guest's reports, when the emulator test ran this build's quorvel.
    guest = os.path.join(build, "tests", "tty", "qemu-work")
    quorvel_time = os.path.getmtime(os.path.join(build, "bin", "quorvel"))
    fresh_guest = all(os.path.exists(os.path.join(guest, name)) and
                      os.path.getmtime(os.path.join(guest, name)) > quorvel_time
                      for name in guest_columns().values())
    qemu = ["--qemu-reports", guest] if fresh_guest else ["--skip-qemu"]
    with tempfile.TemporaryDirectory() as tmp:
        fresh_path = os.path.join(tmp, "capabilities.md")
        r = subprocess.run([sys.executable, os.path.join(TOP, "scripts", "capabilities.py"),
                            build, *qemu, "--out", fresh_path],
                           capture_output=True, text=True, timeout=600)
        if r.returncode != 0:
            print("scripts/capabilities.py failed:", r.stderr[-1000:])
            return 1
        with open(fresh_path) as f:
            fresh, fresh_on = parse(f.read())

    def same(*names):
        return all(committed_on.get(n) is not None and committed_on.get(n) == fresh_on.get(n)
                   for n in names)

    compared = {"sim": True, "pty": same("host kernel"),
                "ser2net": same("host kernel", "ser2net"),
                "pyserial": same("host kernel", "pyserial")}
    emulated = tuple(guest_columns())
    for column in emulated:
        compared[column] = same("guest kernel")
    for column in fresh_on["unreached"]:
        compared[column] = False
    # What reaches the far end through the emulator waits a bounded time for it, and a guest
    # starved by a loaded machine can miss the bound: those rows of the guest's columns are
    # left out. Every other row is the driver's answer, the same each run.
    second_end = ("DTR to DSR", "DTR to DCD", "RTS to CTS", "byte sent arrives",
                  "byte held by 47h until 48h", "break seen at the far end")
    differences = []
    for column, wanted in compared.items():
        if not wanted:
            print("not compared here: %s (not reached, or another kernel or version)" % column)
            continue
        for key in sorted(set(committed) | set(fresh)):
            if column in emulated and key[1] in second_end:
                continue
            was = committed.get(key, {}).get(column, "-")
            now = fresh.get(key, {}).get(column, "-")
            if was != now:
                differences.append("%s %s %s, %s: the document says %s, the driver now %s" %
                                   (key[0], key[1], key[2], column, was, now))
    for d in differences:
        print(d)
    if differences:
        print("docs/capabilities.md is behind the drivers: run scripts/capabilities.py BUILD_DIR "
              "(with the emulator) and commit the result")
        return 1
    print("docs/capabilities.md holds for", ", ".join(c for c, w in compared.items() if w))
    return 0


if __name__ == "__main__":
    sys.exit(main())
