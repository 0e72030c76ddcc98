#!/usr/bin/python3
"""Times one pyserial operation in a loop; prints the seconds one operation takes.

    pyserial_ops.py PORT OPERATION COUNT

PORT is a device path or an rfc2217:// URL; OPERATION one of rate, line, dtr, rts, cts. Each
round changes the setting (two values in turn), as the C++ side of the benchmark does. Opening
the port and the interpreter's start are outside the timed loop. A port that has no modem lines
(a pseudo-terminal) makes pyserial raise; the refusal is timed as what the operation costs there.
"""
import sys
import time

import serial


def operations(port):
    def rate(i):
        port.baudrate = 9600 if i % 2 else 19200

    def line(i):
        port.stopbits = serial.STOPBITS_ONE if i % 2 else serial.STOPBITS_TWO

    def dtr(i):
        port.dtr = bool(i % 2)

    def rts(i):
        port.rts = bool(i % 2)

    def cts(_):
        return port.cts

    return {"rate": rate, "line": line, "dtr": dtr, "rts": rts, "cts": cts}


def main():
    target, name, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    port = serial.serial_for_url(target, baudrate=9600, timeout=1)
    op = operations(port)[name]
    refused = 0
    start = time.perf_counter()
    for i in range(count):
        try:
            op(i)
        except (OSError, serial.SerialException):
            refused += 1
    elapsed = time.perf_counter() - start
    port.close()
    print(f"{elapsed / count:.9f} {refused}")


if __name__ == "__main__":
    main()
