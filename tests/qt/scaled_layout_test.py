#!/usr/bin/python3
"""Every dialog laid out at a scale factor as at 1x, scaled, on a real X server.

    /usr/bin/python3 scaled_layout_test.py QT_LAYOUT_DUMP FACTOR

The test starts Xvfb and runs QT_LAYOUT_DUMP there twice, with QT_SCALE_FACTOR 1 and FACTOR:
each prints every dialog's size and its controls' rectangles in Qt's logical pixels, which the
scale factor multiplies into the screen's. They must be the same at both factors, within a
pixel for the rounding of fonts drawn at another size: the dialog is the 1x dialog scaled, no
wider, no narrower, its controls where they were.

Exit 77 (skipped) only where the X server cannot start; 0 when every check held.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from slow_window_test import Desktop, check, failures  # noqa: E402

SLACK = 1


# In a sanitized build, leaks of the system libraries behind Qt's X11 platform are not ours.
SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop",
                            "lsan.supp")


def layout(desktop, dump, factor):
    env = dict(desktop.env, QT_SCALE_FACTOR=factor, QT_QPA_PLATFORM="xcb")
    options = [o for o in env.get("LSAN_OPTIONS", "").split(":") if o]
    env["LSAN_OPTIONS"] = ":".join(options + ["suppressions=" + os.path.abspath(SUPPRESSIONS)])
    r = subprocess.run([dump], env=env, capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        print(r.stderr[-2000:], file=sys.stderr)
        return None
    dialogs, current = {}, None
    for line in r.stdout.splitlines():
        words = line.split()
        if words[0] == "DIALOG":
            current = dialogs.setdefault(words[1], {"size": tuple(map(int, words[2:4]))})
        else:
            current[words[0]] = tuple(map(int, words[1:5]))
    return dialogs


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    if shutil.which("Xvfb") is None:
        print("skipped: Xvfb not installed (scripts/install-deps.sh installs it)")
        return 77
    dump, factor = sys.argv[1], sys.argv[2]
    desktop = Desktop()
    try:
        plain = layout(desktop, dump, "1")
        scaled = layout(desktop, dump, factor)
        check(plain is not None and scaled is not None, "the layouts are read at 1 and " + factor)
        if plain and scaled:
            check(sorted(plain) == sorted(scaled), "the same dialogs at both factors")
            for dialog in sorted(plain, key=int):
                for item, want in sorted(plain[dialog].items()):
                    got = scaled[dialog].get(item)
                    same = got is not None and all(abs(a - b) <= SLACK for a, b in zip(want, got))
                    if not same:
                        check(False, "dialog %s, %s: %s at 1x, %s at %s" %
                              (dialog, item, want, got, factor))
            check(not failures, "every dialog at %s is its 1x layout scaled" % factor)
    finally:
        desktop.close()
    print("%d failed" % len(failures) if failures else "all held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
