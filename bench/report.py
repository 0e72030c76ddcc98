#!/usr/bin/python3
"""The benchmark figures of one run, each beside its peer or floor from the same run.

    report.py RESULTS_DIR                  prints the tables
    report.py RESULTS_DIR --write FILE     writes them into FILE (docs/performance.md) between
                                           its two marker lines, leaving the rest of it

RESULTS_DIR holds the JSON files Google Benchmark wrote (--benchmark_out) and run.json, which
scripts/bench.sh writes about the run itself (its length, the machine's load, the cores it was
pinned to). A figure is the median of the repetitions. Where both sides are large enough to
measure it is shown as a ratio (measured / baseline); where the baseline is a few nanoseconds,
as the nanoseconds the measured side adds.
"""
import json
import os
import sys

BEGIN = "<!-- scripts/bench.sh writes from here -->"
END = "<!-- scripts/bench.sh writes up to here -->"


def time_of(name):
    return ("time", name)


def counter(name, key):
    return ("counter", name, key)


# A figure: (what, measured, baseline, how, goal). measured and baseline: ("time", benchmark),
# ("counter", benchmark, key), or ("fixed", value in ns or count). how: "ratio" (goal on the
# ratio), "added" (goal on the nanoseconds added), "value" (goal on the measured figure itself,
# the baseline shown as its floor).
def fixed(value):
    return ("fixed", value)


RFC = "BM_QuorvelRfc2217/{}/iterations:5/manual_time"
PY_RFC = "BM_PySerialRfc2217/{}/iterations:1/manual_time"
UNANSWERED = "BM_QuorvelRfc2217/{}/iterations:2/manual_time"
SHOWN = "BM_QtDialogShown/{}/iterations:50/manual_time"
HEADLESS = "BM_Headless/{}/iterations:1/manual_time"

FIGURES = [
    ("DosDevIOCtl beside the direct driver call: 61h", time_of("BM_DosDevIOCtl/0"), time_of("BM_DirectDriver/0"), "added", None),
    ("DosDevIOCtl beside the direct driver call: 41h", time_of("BM_DosDevIOCtl/1"), time_of("BM_DirectDriver/1"), "added", None),
    ("DosDevIOCtl beside the direct driver call: 73h", time_of("BM_DosDevIOCtl/2"), time_of("BM_DirectDriver/2"), "added", None),
    ("slow-request observer connected, per request: 61h", time_of("BM_DosDevIOCtlWatched/0"), time_of("BM_DosDevIOCtl/0"), "added", 2000),
    ("slow-request observer connected, per request: 41h", time_of("BM_DosDevIOCtlWatched/1"), time_of("BM_DosDevIOCtl/1"), "added", 2000),
    ("termios driver vs its raw calls: 41h set rate", time_of("BM_TtyDriver/0"), time_of("BM_RawSyscalls/0"), "ratio", 1.05),
    ("termios driver vs its raw calls: 42h set line", time_of("BM_TtyDriver/1"), time_of("BM_RawSyscalls/1"), "ratio", None),
    ("termios driver vs its raw calls: 61h query rate", time_of("BM_TtyDriver/2"), time_of("BM_RawSyscalls/2"), "ratio", None),
    ("41h on a pty, first issue after the open, ioctls (peer: the identical second issue)", counter("BM_TtyFirstIssue/iterations:300", "ioctls_first"), counter("BM_TtyFirstIssue/iterations:300", "ioctls_second"), "value", 3),
    ("journey x10 vs x1, per journey", time_of("BM_Journey/10/iterations:40/manual_time"), time_of("BM_Journey/1/iterations:200/manual_time"), "ratio", 1.2),
    ("journey x100 vs x1, per journey", time_of("BM_Journey/100/iterations:10/manual_time"), time_of("BM_Journey/1/iterations:200/manual_time"), "ratio", 1.2),
    ("pty: Quorvel vs pyserial, bit rate", time_of("BM_QuorvelPty/0"), time_of("BM_PySerialPty/0/iterations:1/manual_time"), "ratio", 0.4),
    ("pty: Quorvel vs pyserial, line settings", time_of("BM_QuorvelPty/1"), time_of("BM_PySerialPty/1/iterations:1/manual_time"), "ratio", 0.4),
    ("pty: Quorvel vs pyserial, DTR (both refused)", time_of("BM_QuorvelPty/2"), time_of("BM_PySerialPty/2/iterations:1/manual_time"), "ratio", None),
    ("pty: Quorvel vs pyserial, read CTS (both refused)", time_of("BM_QuorvelPty/4"), time_of("BM_PySerialPty/4/iterations:1/manual_time"), "ratio", None),
    ("RFC 2217 on ser2net: Quorvel vs pyserial, bit rate", time_of(RFC.format(0)), time_of(PY_RFC.format(0)), "ratio", 0.01),
    ("RFC 2217 on ser2net: Quorvel vs pyserial, line settings", time_of(RFC.format(1)), time_of(PY_RFC.format(1)), "ratio", 0.01),
    ("RFC 2217 on ser2net: Quorvel vs pyserial, read CTS (cached both)", time_of(RFC.format(4)), time_of(PY_RFC.format(4)), "ratio", None),
    ("RFC 2217 unanswered request on loopback (ser2net, DTR on a pty)", time_of(UNANSWERED.format(2)), fixed(1e9), "value", 1.01e9),
    ("RFC 2217 unanswered request on loopback (ser2net, RTS on a pty)", time_of(UNANSWERED.format(3)), fixed(1e9), "value", None),
    ("RFC 2217 on ser2net: Quorvel's unanswered DTR vs pyserial's fixed sleep, which does not wait for the answer", time_of(UNANSWERED.format(2)), time_of(PY_RFC.format(2)), "ratio", None),
    ("RFC 2217 61h round trip vs plain TCP round trip", time_of("BM_Rfc2217QueryRoundTrip/min_time:1.000"), time_of("BM_TcpRoundTrip/min_time:1.000"), "ratio", None),
    ("RFC 2217 61h: driver vs least client, ser2net", time_of("BM_DriverQuery/0/min_time:0.500"), time_of("BM_LeastClientQuery/0/min_time:0.500"), "ratio", 1.1),
    ("RFC 2217 61h: driver vs least client, pyserial", time_of("BM_DriverQuery/1/min_time:0.500"), time_of("BM_LeastClientQuery/1/min_time:0.500"), "ratio", 1.1),
    ("one-gesture script vs stty, wall time", time_of(HEADLESS.format(0)), time_of(HEADLESS.format(1)), "ratio", 2),
    ("one-gesture script vs /bin/true, wall time", time_of(HEADLESS.format(0)), time_of(HEADLESS.format(2)), "ratio", None),
    ("probe of one pty vs stty -a, wall time", time_of(HEADLESS.format(3)), time_of(HEADLESS.format(4)), "ratio", 3),
    ("quorvel --version, peak resident set (floor: /bin/true)", counter(HEADLESS.format(5), "peak_kib"), counter(HEADLESS.format(2), "peak_kib"), "value", 5 * 1024),
    ("quorvel --version vs /bin/true, wall time", time_of(HEADLESS.format(5)), time_of(HEADLESS.format(2)), "ratio", None),
    ("Set Bit Rate shown vs bare QDialog with its controls", time_of(SHOWN.format(1)), time_of("BM_BareQtDialog/0/1/iterations:50/manual_time"), "ratio", 5),
    ("Set Bit Rate shown vs bare QDialog with two buttons", time_of(SHOWN.format(1)), time_of("BM_BareQtDialog/0/0/iterations:50/manual_time"), "ratio", None),
    ("Qt dialog shown vs 16 ms frame: selection 100", time_of(SHOWN.format(0)), fixed(16e6), "ratio", 1.0),
    ("Qt dialog shown vs 16 ms frame: query 1300", time_of(SHOWN.format(2)), fixed(16e6), "ratio", 1.0),
    ("Qt dialog shown vs 16 ms frame: command 450", time_of(SHOWN.format(3)), fixed(16e6), "ratio", 1.0),
    ("Qt start-up to first paint vs bare Qt window", time_of("BM_StartupToFirstPaint/0/iterations:40/manual_time"), time_of("BM_StartupToFirstPaint/1/iterations:40/manual_time"), "ratio", None),
    ("Qt start-up vs bare window with a menu bar", time_of("BM_StartupToFirstPaint/0/iterations:40/manual_time"), time_of("BM_StartupToFirstPaint/2/iterations:40/manual_time"), "ratio", None),
    ("probe of the simulated port vs 1 s", time_of("BM_ProbeLocal/0/manual_time"), fixed(1e9), "ratio", 1.0),
    ("probe of a pseudo-terminal vs 1 s", time_of("BM_ProbeLocal/1/manual_time"), fixed(1e9), "ratio", 1.0),
    ("probe behind ser2net: round trips vs requests", counter("BM_ProbeRemote/iterations:3/manual_time", "round_trips"), counter("BM_ProbeRemote/iterations:3/manual_time", "requests"), "ratio", 1.0),
    ("probe of 64 ptys behind ser2net vs 1, in parallel", time_of("BM_ProbeLab/64/iterations:3/manual_time"), time_of("BM_ProbeLab/1/iterations:3/manual_time"), "ratio", 2.0),
    ("peak memory: script front end vs bare Qt window", counter("BM_PeakMemory/0/iterations:1", "peak_kib"), counter("BM_PeakMemory/2/iterations:1", "peak_kib"), "ratio", None),
    ("peak memory: Qt front end vs bare Qt window", counter("BM_PeakMemory/1/iterations:1", "peak_kib"), counter("BM_PeakMemory/2/iterations:1", "peak_kib"), "ratio", None),
    ("traffic on timed simulated ports, 57600 bit/s both ways: throughput vs the line's ceiling", counter("BM_TrafficTimedSim57600/iterations:1/real_time", "of_ceiling"), fixed(1.0), "ratio", None),
    ("traffic on timed simulated ports, 57600 bit/s both ways: share of one core", counter("BM_TrafficTimedSim57600/iterations:1/real_time", "cpu_share"), fixed(1.0), "ratio", 0.05),
    ("traffic on a pty pair vs a bare write/read loop on the same cable, bytes per second", counter("BM_TrafficPtyPair/iterations:1/real_time", "bytes_per_second"), counter("BM_BarePtyPairLoop/iterations:1/real_time", "bytes_per_second"), "ratio", None),
]

# Round trips per driver call, each function code against each server, beside one.
CALLS = ["41h", "61h", "43h", "63h", "42h", "62h", "4Bh/45h", "46h", "47h/48h", "53h"]
for server, server_name in ((0, "ser2net"), (1, "pyserial")):
    for index, call in enumerate(CALLS):
        FIGURES.append((f"RFC 2217 round trips per call: {call}, {server_name}",
                        counter(f"BM_RoundTripsPerCall/{server}/{index}/iterations:20", "round_trips"),
                        fixed(1.0), "value", 1.0))

# The goals of the performance issue, each the figure above that measures it, and what the
# figure depends on (said beside a goal not met).
GOALS = [
    ("one-gesture script, wall time, vs `stty`", "one-gesture script vs stty, wall time", "≤ 2"),
    ("`--version`, peak RSS", "quorvel --version, peak resident set (floor: /bin/true)", "≤ 5 MiB"),
    ("one-port pty probe, wall time, vs `stty -a`", "probe of one pty vs stty -a, wall time", "≤ 3"),
    ("slow-request observer, added per request", "slow-request observer connected, per request: 61h", "≤ 2 µs"),
    ("Set Bit Rate shown, vs a bare QDialog with the same controls", "Set Bit Rate shown vs bare QDialog with its controls", "≤ 5"),
    ("41h on a pty, first issue: ioctls", "41h on a pty, first issue after the open, ioctls (peer: the identical second issue)", "3"),
    ("41h on a pty: time vs its raw calls", "termios driver vs its raw calls: 41h set rate", "≤ 1.05"),
    ("unanswered RFC 2217 request on loopback", "RFC 2217 unanswered request on loopback (ser2net, DTR on a pty)", "≤ 1 s (and the request's own 10 ms at most)"),
    ("`scripts/bench.sh`, whole run", None, "≤ 5 min"),
]

# Why a goal stands as it does in this run; bench/goal_notes.json, written after looking at the
# run, may say more per goal (its key is the goal's first column).
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(directory):
    runs = {}
    for name in sorted(os.listdir(directory)):
        if not name.endswith(".json") or name == "run.json":
            continue
        with open(os.path.join(directory, name)) as f:
            doc = json.load(f)
        medians = {}
        for run in doc.get("benchmarks", []):
            if run.get("run_type", "iteration") == "iteration":
                runs.setdefault(run["name"], run)
            elif run.get("aggregate_name") == "median":
                medians[run["run_name"]] = run
        runs.update(medians)  # with repetitions, the median of them is the figure
    about = {}
    path = os.path.join(directory, "run.json")
    if os.path.exists(path):
        with open(path) as f:
            about = json.load(f)
    return runs, about


def value(runs, side):
    """The figure of one side and its unit ("ns", "KiB" or ""), or an error text."""
    if side[0] == "fixed":
        return side[1], None
    run = runs.get(side[1])
    if run is None:
        return None, "not run"
    if run.get("error_occurred"):
        return None, run.get("error_message", "error")
    if side[0] == "time":
        return run["real_time"] * UNIT_NS[run.get("time_unit", "ns")], None
    if side[2] not in run:
        return None, f"no {side[2]} counted"
    return run[side[2]], None


def unit_of(side):
    if side[0] == "time":
        return "ns"
    if side[0] == "counter":
        return "KiB" if side[2].endswith("kib") else ""
    return None


def show(v, unit, digits=3):
    if unit == "ns":
        for scale, name in ((1e9, "s"), (1e6, "ms"), (1e3, "µs")):
            if abs(v) >= scale:
                return f"{v / scale:.{digits}g} {name}"
        return f"{v:.3g} ns"
    if unit == "KiB":
        return f"{v / 1024:.1f} MiB"
    return f"{v:.3g}"


def evaluate(runs, row):
    what, measured, baseline, how, goal = row
    a, why_a = value(runs, measured)
    b, why_b = value(runs, baseline)
    unit = unit_of(measured) or unit_of(baseline) or ""
    if a is None or b is None:
        return dict(what=what, error=why_a or why_b, goal=goal, how=how, unit=unit)
    base_unit = unit_of(baseline) or unit
    if how == "added":
        figure, text = a - b, f"+{show(a - b, 'ns')}"
    elif how == "ratio":
        figure, text = (a / b if b else float("inf")), f"{a / b:.3g}" if b else "∞"
    else:  # a figure against its own bound: one digit more, so a wait of 1.001 s shows
        figure, text = a, show(a, unit, 4)
    met = None if goal is None else figure <= goal
    return dict(what=what, measured=show(a, unit), baseline=show(b, base_unit), figure=figure,
                text=text, goal=goal, how=how, unit=unit, met=met)


def goal_text(row):
    goal, how, unit = row["goal"], row["how"], row["unit"]
    if goal is None:
        return "-"
    if how == "added":
        return f"≤ +{show(goal, 'ns')}"
    if how == "value":
        return f"≤ {show(goal, unit)}"
    return f"≤ {goal:g}"


def verdict(row):
    if row.get("error"):
        return f"not measured: {row['error']}"
    if row["met"] is None:
        return ""
    return "met" if row["met"] else "not met"


def context_lines(about):
    lines = []
    if about:
        start, end = about.get("load_start", "?"), about.get("load_end", "?")
        cores = about.get("cores", "?")
        lines.append(
            f"One run of `scripts/bench.sh` on {about.get('date', '?')} at commit "
            f"`{about.get('commit', '?')}`: {about.get('machine', '')}. Every benchmark pinned "
            f"to cores {about.get('pinned', '?')} of {cores} (`taskset`), {about.get('repetitions', '?')} "
            f"repetitions of each, the median shown.")
        busy = about.get("compilers_start", 0) + about.get("compilers_end", 0)
        shared = (" The machine was shared: other engineers were building at the same time "
                  f"({about.get('compilers_start', 0)} compiler processes at the start, "
                  f"{about.get('compilers_end', 0)} at the end)." if busy else
                  " No compiler was running at the start or at the end.")
        lines.append(f"Load average {start} at the start, {end} at the end, on {cores} cores."
                     + shared + " Figures of a few microseconds move by tens of per cent "
                     "between runs on a loaded machine.")
    return lines


def tables(runs, about, notes):
    rows = {row[0]: evaluate(runs, row) for row in FIGURES}
    out = []
    out += context_lines(about)
    out += ["", "### Goals", "", "| figure | goal | this run | | why |", "|---|---|---|---|---|"]
    for goal, figure, wanted in GOALS:
        if figure is None:
            seconds = about.get("seconds")
            if seconds is None:
                out.append(f"| {goal} | {wanted} | | not measured | |")
                continue
            whole = about.get("script_seconds", seconds)
            met = whole <= 300
            text = (f"{whole // 60} min {whole % 60} s, of which the benchmarks "
                    f"{seconds // 60} min {seconds % 60} s (the rest the build step)")
            out.append(f"| {goal} | {wanted} | {text} | {'met' if met else 'not met'} | "
                       f"{notes.get(goal, '')} |")
            continue
        row = rows[figure]
        shown = row.get("text", "")
        if not row.get("error") and row["how"] != "value":
            shown = f"{row['text']} ({row['measured']} / {row['baseline']})" if row["how"] == "ratio" \
                else f"{row['text']} ({row['measured']} beside {row['baseline']})"
        elif not row.get("error"):
            shown = f"{row['text']} (beside {row['baseline']})"
        out.append(f"| {goal} | {wanted} | {shown} | {verdict(row)} | {notes.get(goal, '')} |")
    out += ["", "### Figures", "", "| figure | measured | peer or floor | figure | goal | |",
            "|---|---|---|---|---|---|"]
    for row in rows.values():
        if row.get("error"):
            out.append(f"| {row['what']} | | | | {goal_text(row)} | not measured: {row['error']} |")
            continue
        out.append(f"| {row['what']} | {row['measured']} | {row['baseline']} | {row['text']} | "
                   f"{goal_text(row)} | {verdict(row)} |")
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    runs, about = load(sys.argv[1])
    notes = {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "goal_notes.json")
    if os.path.exists(path):
        with open(path) as f:
            notes = json.load(f)
    text = "\n".join(tables(runs, about, notes)) + "\n"
    if "--write" not in sys.argv[2:]:
        print(text, end="")
        return
    target = sys.argv[sys.argv.index("--write") + 1]
    with open(target) as f:
        doc = f.read()
    if BEGIN not in doc or END not in doc:
        sys.exit(f"{target} has no marker lines {BEGIN!r} and {END!r}")
    head, rest = doc.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(target, "w") as f:
        f.write(head + BEGIN + "\n\n" + text + "\n" + END + tail)


if __name__ == "__main__":
    main()
