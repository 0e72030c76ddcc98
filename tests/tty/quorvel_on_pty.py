#!/usr/bin/env python3
"""Quorvel's operator scripts on a pseudo-terminal through the termios driver.

    quorvel_on_pty.py QUORVEL

Settings made through the program are read back with `stty -F`; a terminal that goes away
while Quorvel has it open gives an error report, and the program goes on to its normal end.
Exit 77 (skipped) when there is no Quorvel build yet.
"""
import os
import select
import subprocess
import sys

BOUND_S = 30  # for output that must come; never waited for when all is well


def fail(why, transcript=""):
    print(f"FAIL: {why}\n{transcript}")
    sys.exit(1)


def stty(path):
    return subprocess.run(["stty", "-F", path], capture_output=True, text=True).stdout


def run_script(quorvel, path, script):
    r = subprocess.run([quorvel, "--port", f"COM1=tty:{path}", "--trace", "--script", "-"],
                       input=script, capture_output=True, text=True, timeout=BOUND_S)
    if r.returncode != 0:
        fail(f"exit status {r.returncode}: {r.stderr}", r.stdout)
    return r.stdout


def settings_reach_the_terminal(quorvel):
    master, slave = os.openpty()
    path = os.ttyname(slave)
    os.close(slave)
    # Bit rate dialog: a pseudo-terminal starts at 38400; one step down is 19200.
    out = run_script(quorvel, path,
                     "menu 1000\nclick 101\nclick 1\nmenu 1010\nmenu 1011\nshow\n"
                     "spin 151 down\nclick 1\n")
    for line in ('151 spin "38400" index=9', "ioctl COM1 41h parm=004b data=- rc=0"):
        if line not in out:
            fail(f"missing {line!r}", out)
    if "speed 19200 baud" not in stty(path):
        fail("stty does not see 19200", stty(path))
    os.close(master)


def vanished_terminal_is_reported(quorvel):
    master, slave = os.openpty()
    path = os.ttyname(slave)
    os.close(slave)
    proc = subprocess.Popen([quorvel, "--port", f"COM1=tty:{path}", "--trace", "--script", "-"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    out_fd = proc.stdout.fileno()
    seen = []

    # Reads the transcript straight from the pipe: a buffered reader would hide lines from
    # select.
    def until(marker):
        while marker not in "".join(seen):
            ready, _, _ = select.select([out_fd], [], [], BOUND_S)
            chunk = os.read(out_fd, 4096).decode() if ready else ""
            if not chunk:
                proc.kill()
                fail(f"no {marker!r}", "".join(seen))
            seen.append(chunk)

    proc.stdin.write("menu 1000\nclick 101\nclick 1\n")
    proc.stdin.flush()
    until("dismiss 100 1")
    os.close(master)  # the far end goes: the terminal is hung up
    proc.stdin.write("menu 1010\nmenu 1011\nkey Esc\n")
    proc.stdin.close()
    until("exit 0")
    proc.wait(timeout=BOUND_S)
    out = "".join(seen)
    for line in ("ioctl COM1 61h parm=- data=0000 rc=31", 'box "Debug Message" "RC=31'):
        if line not in out:
            fail(f"missing {line!r}", out)


def main():
    quorvel = sys.argv[1]
    if not os.access(quorvel, os.X_OK):
        print(f"SKIPPED: no Quorvel build at {quorvel}")
        sys.exit(77)
    settings_reach_the_terminal(quorvel)
    vanished_terminal_is_reported(quorvel)
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
