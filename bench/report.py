#!/usr/bin/python3
"""Prints each benchmark figure beside its baseline from the same run, as a ratio.

    report.py RESULTS_DIR [--markdown]

RESULTS_DIR holds the JSON files Google Benchmark wrote (--benchmark_out). Each row of PAIRS
names a measured benchmark, its baseline, and the goal for the ratio measured / baseline.
"""
import json
import os
import sys

# (what, measured, baseline, goal, figure). goal None: no goal, the ratio is for information.
# figure: "time" compares real_time per iteration, "peak_kib" and "round_trips" the counter of
# that name. A baseline given as a number is a fixed figure: a time in ns (FRAME_NS: one frame at
# 60 Hz, rounded), or for "round_trips" the count (1: one round trip per driver call). A pair of
# counter names compares the measured run's first counter with the baseline's second.
FRAME_NS = 16e6
PAIRS = [
    ("DosDevIOCtl vs direct driver call: 61h", "BM_DosDevIOCtl/0", "BM_DirectDriver/0", 2.0, "time"),
    ("DosDevIOCtl vs direct driver call: 41h", "BM_DosDevIOCtl/1", "BM_DirectDriver/1", 2.0, "time"),
    ("DosDevIOCtl vs direct driver call: 73h", "BM_DosDevIOCtl/2", "BM_DirectDriver/2", 2.0, "time"),
    ("termios driver vs raw syscalls: 41h set rate", "BM_TtyDriver/0", "BM_RawSyscalls/0", 1.1, "time"),
    ("termios driver vs raw syscalls: 42h set line", "BM_TtyDriver/1", "BM_RawSyscalls/1", 1.1, "time"),
    ("termios driver vs raw syscalls: 61h query rate", "BM_TtyDriver/2", "BM_RawSyscalls/2", 1.1, "time"),
    ("journey x10 vs x1, per journey", "BM_Journey/10/manual_time", "BM_Journey/1/manual_time", 1.2, "time"),
    ("journey x100 vs x1, per journey", "BM_Journey/100/manual_time", "BM_Journey/1/manual_time", 1.2, "time"),
    ("pty: Quorvel vs pyserial, bit rate", "BM_QuorvelPty/0", "BM_PySerialPty/0/iterations:1/manual_time", 0.4, "time"),
    ("pty: Quorvel vs pyserial, line settings", "BM_QuorvelPty/1", "BM_PySerialPty/1/iterations:1/manual_time", 0.4, "time"),
    ("pty: Quorvel vs pyserial, DTR", "BM_QuorvelPty/2", "BM_PySerialPty/2/iterations:1/manual_time", 0.4, "time"),
    ("pty: Quorvel vs pyserial, RTS", "BM_QuorvelPty/3", "BM_PySerialPty/3/iterations:1/manual_time", 0.4, "time"),
    ("pty: Quorvel vs pyserial, read CTS", "BM_QuorvelPty/4", "BM_PySerialPty/4/iterations:1/manual_time", 0.4, "time"),
    ("RFC 2217: Quorvel vs pyserial, bit rate", "BM_QuorvelRfc2217/0/iterations:5/manual_time", "BM_PySerialRfc2217/0/iterations:1/manual_time", 0.01, "time"),
    ("RFC 2217: Quorvel vs pyserial, line settings", "BM_QuorvelRfc2217/1/iterations:5/manual_time", "BM_PySerialRfc2217/1/iterations:1/manual_time", 0.01, "time"),
    ("RFC 2217: Quorvel vs pyserial, DTR", "BM_QuorvelRfc2217/2/iterations:5/manual_time", "BM_PySerialRfc2217/2/iterations:1/manual_time", 0.01, "time"),
    ("RFC 2217: Quorvel vs pyserial, RTS", "BM_QuorvelRfc2217/3/iterations:5/manual_time", "BM_PySerialRfc2217/3/iterations:1/manual_time", 0.01, "time"),
    ("RFC 2217: Quorvel vs pyserial, read CTS", "BM_QuorvelRfc2217/4/iterations:5/manual_time", "BM_PySerialRfc2217/4/iterations:1/manual_time", 0.01, "time"),
    ("Qt start-up to first paint vs bare Qt window", "BM_StartupToFirstPaint/0/iterations:40/manual_time", "BM_StartupToFirstPaint/1/iterations:40/manual_time", 1.2, "time"),
    ("Qt start-up vs bare window with a menu bar", "BM_StartupToFirstPaint/0/iterations:40/manual_time", "BM_StartupToFirstPaint/2/iterations:40/manual_time", None, "time"),
    ("Qt dialog shown vs 16 ms frame: selection 100", "BM_QtDialogShown/0/iterations:50/manual_time", FRAME_NS, 1.0, "time"),
    ("Qt dialog shown vs 16 ms frame: setting 150", "BM_QtDialogShown/1/iterations:50/manual_time", FRAME_NS, 1.0, "time"),
    ("Qt dialog shown vs 16 ms frame: query 1300", "BM_QtDialogShown/2/iterations:50/manual_time", FRAME_NS, 1.0, "time"),
    ("Qt dialog shown vs 16 ms frame: command 450", "BM_QtDialogShown/3/iterations:50/manual_time", FRAME_NS, 1.0, "time"),
    ("Qt dialog closed vs 16 ms frame: selection 100", "BM_QtDialogDismissed/0/iterations:50/manual_time", FRAME_NS, None, "time"),
    ("Qt dialog closed vs 16 ms frame: setting 150", "BM_QtDialogDismissed/1/iterations:50/manual_time", FRAME_NS, None, "time"),
    ("Qt dialog closed vs 16 ms frame: query 1300", "BM_QtDialogDismissed/2/iterations:50/manual_time", FRAME_NS, None, "time"),
    ("Qt dialog closed vs 16 ms frame: command 450", "BM_QtDialogDismissed/3/iterations:50/manual_time", FRAME_NS, None, "time"),
    ("Qt dialog 150 shown vs bare QDialog shown", "BM_QtDialogShown/1/iterations:50/manual_time", "BM_BareQtDialog/0/iterations:50/manual_time", None, "time"),
    ("RFC 2217 61h round trip vs plain TCP round trip", "BM_Rfc2217QueryRoundTrip/min_time:1.000", "BM_TcpRoundTrip/min_time:1.000", 1.5, "time"),
    ("RFC 2217 61h: driver vs least client on ser2net", "BM_Rfc2217QueryRoundTrip/min_time:1.000", "BM_Ser2netLeastClient/min_time:1.000", None, "time"),
    ("RFC 2217 61h: least client vs plain TCP", "BM_Ser2netLeastClient/min_time:1.000", "BM_TcpRoundTrip/min_time:1.000", None, "time"),
    ("RFC 2217 61h: driver vs least client, ser2net", "BM_DriverQuery/0/min_time:0.500", "BM_LeastClientQuery/0/min_time:0.500", 1.1, "time"),
    ("RFC 2217 61h: driver vs least client, pyserial", "BM_DriverQuery/1/min_time:0.500", "BM_LeastClientQuery/1/min_time:0.500", 1.1, "time"),
    ("RFC 2217 round trips per call: 41h, ser2net", "BM_RoundTripsPerCall/0/0/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 61h, ser2net", "BM_RoundTripsPerCall/0/1/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 43h, ser2net", "BM_RoundTripsPerCall/0/2/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 63h, ser2net", "BM_RoundTripsPerCall/0/3/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 42h, ser2net", "BM_RoundTripsPerCall/0/4/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 62h, ser2net", "BM_RoundTripsPerCall/0/5/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 4Bh/45h, ser2net", "BM_RoundTripsPerCall/0/6/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 46h, ser2net", "BM_RoundTripsPerCall/0/7/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 47h/48h, ser2net", "BM_RoundTripsPerCall/0/8/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 53h, ser2net", "BM_RoundTripsPerCall/0/9/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 41h, pyserial", "BM_RoundTripsPerCall/1/0/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 61h, pyserial", "BM_RoundTripsPerCall/1/1/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 43h, pyserial", "BM_RoundTripsPerCall/1/2/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 63h, pyserial", "BM_RoundTripsPerCall/1/3/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 42h, pyserial", "BM_RoundTripsPerCall/1/4/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 62h, pyserial", "BM_RoundTripsPerCall/1/5/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 4Bh/45h, pyserial", "BM_RoundTripsPerCall/1/6/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 46h, pyserial", "BM_RoundTripsPerCall/1/7/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 47h/48h, pyserial", "BM_RoundTripsPerCall/1/8/iterations:20", 1.0, 1.0, "round_trips"),
    ("RFC 2217 round trips per call: 53h, pyserial", "BM_RoundTripsPerCall/1/9/iterations:20", 1.0, 1.0, "round_trips"),
    ("probe of the simulated port vs 1 s", "BM_ProbeLocal/0/manual_time", 1e9, 1.0, "time"),
    ("probe of a pseudo-terminal vs 1 s", "BM_ProbeLocal/1/manual_time", 1e9, 1.0, "time"),
    ("probe behind ser2net: round trips vs requests", "BM_ProbeRemote/iterations:3/manual_time", "BM_ProbeRemote/iterations:3/manual_time", 1.0, ("round_trips", "requests")),
    ("probe of 64 ptys behind ser2net vs 1, in parallel", "BM_ProbeLab/64/iterations:3/manual_time", "BM_ProbeLab/1/iterations:3/manual_time", 2.0, "time"),
    ("peak memory: script front end vs bare Qt window", "BM_PeakMemory/0/iterations:1", "BM_PeakMemory/2/iterations:1", None, "peak_kib"),
    ("peak memory: Qt front end vs bare Qt window", "BM_PeakMemory/1/iterations:1", "BM_PeakMemory/2/iterations:1", None, "peak_kib"),
]

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(directory):
    runs, context = {}, None
    for name in sorted(os.listdir(directory)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(directory, name)) as f:
            doc = json.load(f)
        context = context or doc.get("context")
        medians = {}
        for run in doc.get("benchmarks", []):
            if run.get("run_type", "iteration") == "iteration":
                runs.setdefault(run["name"], run)
            elif run.get("aggregate_name") == "median":
                medians[run["run_name"]] = run
        runs.update(medians)  # with repetitions, the median of them is the figure
    return runs, context


def figure(run, kind):
    if kind == "time":
        return run["real_time"] * UNIT_NS[run.get("time_unit", "ns")], "ns"
    return run[kind], "KiB" if kind == "peak_kib" else ""


def show(value, unit):
    if unit == "ns":
        for scale, name in ((1e9, "s"), (1e6, "ms"), (1e3, "us")):
            if value >= scale:
                return f"{value / scale:.3g} {name}"
        return f"{value:.3g} ns"
    if unit == "":
        return f"{value:.3g}"
    return f"{value / 1024:.1f} MiB"


def rows(runs):
    for what, measured, baseline, goal, kind in PAIRS:
        a = runs.get(measured)
        b = ({"real_time": baseline, "time_unit": "ns", kind: baseline}
             if isinstance(baseline, float) else runs.get(baseline))
        missing = [r for r, n in ((a, measured), (b, baseline)) if r is None]
        failed = [r for r in (a, b) if r is not None and r.get("error_occurred")]
        if missing or failed:
            why = failed[0].get("error_message", "error") if failed else "not run"
            yield what, None, None, None, goal, why
            continue
        kind_a, kind_b = kind if isinstance(kind, tuple) else (kind, kind)
        (va, unit), (vb, _) = figure(a, kind_a), figure(b, kind_b)
        yield what, show(va, unit), show(vb, unit), va / vb if vb else float("inf"), goal, None


def verdict(ratio, goal):
    if goal is None:
        return "-"
    return "met" if ratio <= goal else "MISSED"


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: report.py RESULTS_DIR [--markdown]")
    runs, context = load(sys.argv[1])
    markdown = "--markdown" in sys.argv[2:]
    if markdown:
        print("| figure | measured | baseline | ratio | goal | |")
        print("|---|---|---|---|---|---|")
    else:
        cpus = context.get("num_cpus") if context else "?"
        print(f"{'figure':48} {'measured':>10} {'baseline':>10} {'ratio':>8} {'goal':>7}  ({cpus} cores)")
    for what, ma, mb, ratio, goal, why in rows(runs):
        goal_text = "-" if goal is None else f"<= {goal:g}"
        if why is not None:
            if markdown:
                print(f"| {what} | | | skipped | {goal_text} | {why} |")
            else:
                print(f"{what:48} skipped: {why}")
            continue
        if markdown:
            print(f"| {what} | {ma} | {mb} | {ratio:.3g} | {goal_text} | {verdict(ratio, goal)} |")
        else:
            print(f"{what:48} {ma:>10} {mb:>10} {ratio:8.3g} {goal_text:>7}  {verdict(ratio, goal)}")
    rest = list(others(runs))
    if rest:
        print()
        print("Other figures (no baseline named here):" if not markdown else "\n| other figure | time | |\n|---|---|---|")
        for name, value, label in rest:
            print(f"| {name} | {value} | {label} |" if markdown else f"  {name:56} {value:>10}  {label}")


def others(runs):
    """Figures of benchmarks that no pair names, as they were measured."""
    paired = {name for row in PAIRS for name in row[1:3] if isinstance(name, str)}
    for name in sorted(runs):
        run = runs[name]
        if name in paired or run.get("error_occurred"):
            continue
        value, unit = figure(run, "time")
        yield name, show(value, unit), run.get("label", "")


if __name__ == "__main__":
    main()
