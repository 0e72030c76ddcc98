#!/usr/bin/python3
"""What a screen reader reads of the dialogs, through AT-SPI, on a real X server.

    /usr/bin/python3 accessibility_test.py QUORVEL [--dump]

The test runs itself again inside a private D-Bus session (dbus-run-session) with the AT-SPI bus
(at-spi-bus-launcher), starts Xvfb with the openbox window manager and QUORVEL on the simulated
ports, with Qt's bridge to AT-SPI switched on. As an operator would, with xdotool, it opens COM1
in Comm Selection and then three dialogs of Line Characteristics; in each it reads the dialog's
accessibility tree with pyatspi, as a screen reader does, and compares the roles, names, states
and values of its controls with a table: radio buttons as radio buttons, checked as shown, in
groupings named by their headings; push buttons; entry fields named by their labels, with their
text; the spin button named, with its value; every control that takes the focus focusable, and
the one with it focused. Last, the X11 primary selection in the Read/Write Timeout dialog: Tab
selects the read timeout's 6000, which becomes the primary selection; typing 1 replaces it;
another program's primary selection (25, set with xclip) is pasted by a middle click at the end of
the field, which then reads 125. With --dump it prints what it read instead of comparing.

Exit 77 (skipped) only where the X server or the bus cannot start; 0 when every check held.
Everything it starts it ends.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from slow_window_test import Desktop, check, failures, program_env, wait_until  # noqa: E402

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xclip", "dbus-run-session", "dbus-send")
MAIN_TITLE = "^IOCTL Commands for Serial Device Control$"

# The roles a control of a dialog has; the static texts and bars are left out of the tables.
CONTROL_ROLES = {"radio button", "push button", "check box", "text", "entry", "spin button",
                 "grouping", "panel", "password text", "combo box", "toggle button"}
STATES = ("focusable", "focused", "checked", "editable", "read_only")
# Qt's bridge gives a grouping (a group box's role) to AT-SPI as a panel.
GROUPING = "panel"

# Per dialog: its title, the keys that open it from the main window, and its controls in tree
# order as (depth, role, name, states, value); depth 1 is a child of the dialog, 2 a child of a
# grouping. The value is an entry field's text or the spin button's current value.
DIALOGS = [
    ("Set Stop, Parity, Data Bits", "^Set Line Bits 42h/62h$", ["F10", "Right", "Down", "Down", "Return"], [
        (1, GROUPING, "Data Bits", set(), None),
        (2, "radio button", "5", {"focusable"}, None),
        (2, "radio button", "6", {"focusable"}, None),
        (2, "radio button", "7", {"focusable"}, None),
        (2, "radio button", "8", {"focusable", "checked"}, None),
        (1, GROUPING, "Parity", set(), None),
        (2, "radio button", "No", {"focusable", "checked"}, None),
        (2, "radio button", "Odd", {"focusable"}, None),
        (2, "radio button", "Even", {"focusable"}, None),
        (2, "radio button", "Mark", {"focusable"}, None),
        (2, "radio button", "Space", {"focusable"}, None),
        (1, GROUPING, "Stop Bits", set(), None),
        (2, "radio button", "1", {"focusable", "checked"}, None),
        (2, "radio button", "1.5", {"focusable"}, None),
        (2, "radio button", "2", {"focusable"}, None),
        (1, "push button", "OK", {"focusable", "focused"}, None),
        (1, "push button", "CANCEL", {"focusable"}, None),
    ]),
    ("Set Extended Bit Rate", "^Set Extended Bit Rate 43h/63h$",
     ["F10", "Right", "Down", "Down", "Down", "Return"], [
        (1, "push button", "OK", {"focusable", "focused"}, None),
        (1, "text", "Fraction", {"focusable", "editable"}, "0"),
        (1, "text", "Select Bit Rate", {"focusable", "editable"}, "9600"),
        (1, "text", "Minimum Bit Rate", {"focusable", "editable", "read_only"}, "10"),
        (1, "text", "Fraction of Minimum", {"focusable", "editable", "read_only"}, "0"),
        (1, "text", "Maximum Bit Rate", {"focusable", "editable", "read_only"}, "57600"),
        (1, "text", "Fraction of Maximum", {"focusable", "editable", "read_only"}, "0"),
        (1, "push button", "CANCEL", {"focusable"}, None),
    ]),
    ("Set Bit Rate", "^Set Bit Rate 41h/61h$", ["F10", "Right", "Down", "Return"], [
        (1, "push button", "OK", {"focusable", "focused"}, None),
        # Its template gives it no label: the dialog's title names what it sets.
        (1, "spin button", "Set Bit Rate 41h/61h", {"focusable"}, 9600.0),
        (1, "push button", "CANCEL", {"focusable"}, None),
    ]),
]


def bus_ready(env):
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env,
                       capture_output=True, text=True, timeout=10)
    return r.returncode == 0


def find_app(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def find_window(pyatspi, app, title):
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == title:
            return window
    return None


def value_of(node, role):
    if role in ("text", "entry"):
        text = node.queryText()
        return text.getText(0, text.characterCount)
    if role == "spin button":
        return node.queryValue().currentValue
    return None


def read_tree(node, depth=1, out=None):
    out = [] if out is None else out
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        role = child.getRoleName()
        if role in CONTROL_ROLES:
            states = child.getState()
            held = {name for name in STATES
                    if states.contains(getattr(__import__("pyatspi"), "STATE_" + name.upper()))}
            out.append((depth, role, child.name, held, value_of(child, role)))
        if role not in ("spin button", "text", "entry"):
            read_tree(child, depth + 1 if role in CONTROL_ROLES else depth, out)
    return out


def node_named(node, role, name):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRoleName() == role and child.name == name:
            return child
        found = node_named(child, role, name)
        if found is not None:
            return found
    return None


def checked(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_CHECKED)


def operate_a_radio_button(window):
    """A screen reader's press on a radio button is the operator's click: the dialog manager
    marks it and unmarks the rest of its group."""
    odd = node_named(window, "radio button", "Odd")
    none = node_named(window, "radio button", "No")
    check(odd is not None and none is not None, "Parity's buttons are found by name")
    if odd is None or none is None:
        return
    action = odd.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, "a radio button can be pressed (%s)" % names)
    if "Press" in names:
        action.doAction(names.index("Press"))
        check(wait_until(lambda: checked(odd) and not checked(none), 5),
              "pressing Odd marks it and unmarks No")


def primary(desktop):
    return desktop.run("xclip", "-o", "-selection", "primary").stdout


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def primary_selection(pyatspi, desktop, app, main):
    title = "DCB - Rd/Wr Timeout 53h/73h"
    desktop.run("xdotool", "windowactivate", "--sync", main)
    time.sleep(0.3)
    keys(desktop, "F10", "Left", "Down", "Return")
    window = wait_until(lambda: find_window(pyatspi, app, title), 10, 0.2)
    check(window is not None, "Read/Write Timeout is shown")
    if window is None:
        return
    time.sleep(0.3)
    field = node_named(window, "text", "Read Timeout")
    check(field is not None, "its read timeout is found by name")
    if field is None:
        return
    # The focus starts in the write timeout; Tab selects the read timeout's whole text.
    keys(desktop, "Tab")
    check(wait_until(lambda: primary(desktop) == "6000", 5),
          "the selected 6000 is the primary selection (%r)" % primary(desktop))
    keys(desktop, "1")
    check(wait_until(lambda: text_of(field) == "1", 5), "typing 1 replaced it (%r)" %
          text_of(field))
    subprocess.run(["xclip", "-i", "-selection", "primary"], input="25", text=True,
                   env=desktop.env, timeout=10)
    check(wait_until(lambda: primary(desktop) == "25", 5), "xclip holds the primary selection")
    box = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    desktop.run("xdotool", "mousemove", str(box.x + box.width - 4),
                str(box.y + box.height // 2), "click", "2")
    check(wait_until(lambda: text_of(field) == "125", 5),
          "a middle click pasted 25 at the end (%r)" % text_of(field))
    keys(desktop, "Escape")
    wait_until(lambda: find_window(pyatspi, app, title) is None, 10, 0.2)


def keys(desktop, *names):
    for name in names:
        desktop.run("xdotool", "key", name)
        time.sleep(0.15)


def journey(quorvel, desktop, scratch, dump):
    import pyatspi
    env = program_env(desktop, scratch)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_ACCESSIBILITY"] = "1"
    program = subprocess.Popen([quorvel], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        main = wait_until(lambda: desktop.window(MAIN_TITLE), 20)
        check(main is not None, "the main window is shown")
        if main is None:
            return
        app = wait_until(lambda: find_app(pyatspi, program.pid), 20, 0.2)
        check(app is not None, "the program is on the AT-SPI bus")
        if app is None:
            return
        desktop.run("xdotool", "windowactivate", "--sync", main)
        time.sleep(0.3)
        # Port Selection: Tab to COM1, Space marks it, Enter opens it.
        keys(desktop, "F10", "Return")
        comsel = wait_until(lambda: desktop.window("^Comm Selection$"), 10)
        check(comsel is not None, "Port Selection shows Comm Selection")
        if comsel is None:
            return
        time.sleep(0.3)
        keys(desktop, "Tab", "space", "Return")
        check(wait_until(lambda: desktop.window("^Comm Selection$") is None, 10),
              "COM1 is opened")
        for item, title, path, expected in DIALOGS:
            desktop.run("xdotool", "windowactivate", "--sync", main)
            time.sleep(0.3)
            keys(desktop, *path)
            shown = wait_until(lambda: desktop.window(title), 10)
            check(shown is not None, "%s is shown" % item)
            if shown is None:
                continue
            time.sleep(0.5)
            window = wait_until(lambda: find_window(pyatspi, app, title.strip("^$")), 10, 0.2)
            check(window is not None, "%s is in the tree" % item)
            if window is None:
                continue
            check(window.getRoleName() == "dialog", "%s is a dialog (%s)" %
                  (item, window.getRoleName()))
            read = read_tree(window)
            if dump:
                for row in read:
                    print("   ", row)
            else:
                for want, got in zip(expected, read):
                    check(want == got, "%s: %s%s" % (item, want, "" if want == got else
                                                     "\n       read %s" % (got,)))
                check(len(read) == len(expected), "%s: %d controls read, %d expected" %
                      (item, len(read), len(expected)))
            if item.startswith("Set Stop") and not dump:
                operate_a_radio_button(window)
            keys(desktop, "Escape")
            wait_until(lambda: desktop.window(title) is None, 10)
        if not dump:
            primary_selection(pyatspi, desktop, app, main)
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()


def inside(quorvel, dump):
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        print("skipped: python3-pyatspi not installed (scripts/install-deps.sh installs it)")
        return 77
    import tempfile
    desktop = Desktop()
    bus = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=desktop.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_until(lambda: bus_ready(desktop.env), 20, 0.2):
            print("skipped: the AT-SPI bus did not start")
            return 77
        with tempfile.TemporaryDirectory() as scratch:
            check(desktop.managed, "openbox manages the display")
            journey(quorvel, desktop, scratch, dump)
    finally:
        bus.terminate()
        try:
            bus.wait(10)
        except subprocess.TimeoutExpired:
            bus.kill()
            bus.wait()
        desktop.close()
    print("%d failed" % len(failures) if failures else "all held")
    return 1 if failures else 0


def main():
    args = [a for a in sys.argv[1:] if a != "--inside"]
    dump = "--dump" in args
    args = [a for a in args if a != "--dump"]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    missing += [LAUNCHER] if not os.access(LAUNCHER, os.X_OK) else []
    if missing:
        print("skipped: %s not installed (scripts/install-deps.sh installs them)" %
              ", ".join(missing))
        return 77
    if "--inside" in sys.argv:
        return inside(args[0], dump)
    command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside",
               args[0]] + (["--dump"] if dump else [])
    return subprocess.run(command, timeout=300).returncode


if __name__ == "__main__":
    sys.exit(main())
