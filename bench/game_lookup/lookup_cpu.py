#!/usr/bin/python3
"""Main-thread CPU of the program beside many other programs' windows: the real
program with VDR_FORCE_HUD=1 (its overlays built, so it follows the game's window)
on three private Xvfb desktops under openbox at once, one with no other client
window, one with 100 and one with 300 (bench/game_lookup/client_windows.cpp), and
no game running; with --baseline, another build of the program on three more
desktops alike. All sides run through the same slices of time, so the machine's
other work hits them alike. The timer is the main thread's utime + stime from
/proc/<pid>/task/<pid>/stat: the thread that runs the main loop, the page calls and
every window operation.

usage: lookup_cpu.py PROGRAM CLIENT_WINDOWS [--baseline OLD_PROGRAM] [--seconds 60]
                     [--slice 10] [--warmup 10] [--json FILE]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time
from contextlib import ExitStack
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tests" / "e2e" / "support"))
from desktop import Desktop  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")
COUNTS = (0, 100, 300)


def main_thread_seconds(pid):
    with open(f"/proc/{pid}/task/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def start_side(stack, program, client_windows, count):
    d = stack.enter_context(Desktop(window_manager="openbox", tray=False))
    if count:
        others = d.spawn([client_windows, str(count)], stdout=subprocess.PIPE, text=True)
        if others.stdout.readline().strip() != "ready":
            raise SystemExit(f"lookup_cpu: {count} client windows did not come up")
    proc = d.spawn([program], env=dict(d.env, VDR_FORCE_HUD="1"), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    flag = Path(d.env["TMPDIR"]) / "vdr-ops-hud-ready.flag"
    d.wait_for(lambda: flag.exists() or proc.poll() is not None, timeout=120, what="the HUD's ready flag")
    if proc.poll() is not None:
        raise SystemExit(f"lookup_cpu: {program} ended with {proc.returncode}")
    return proc


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("client_windows")
    parser.add_argument("--baseline")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--slice", type=float, default=10.0)
    parser.add_argument("--warmup", type=float, default=10.0)
    parser.add_argument("--json")
    args = parser.parse_args()

    builds = [("program", args.program)] + ([("baseline", args.baseline)] if args.baseline else [])
    load_before = os.getloadavg()
    with ExitStack() as stack:
        procs = {(name, n): start_side(stack, path, args.client_windows, n) for name, path in builds for n in COUNTS}
        time.sleep(args.warmup)
        last = {side: main_thread_seconds(p.pid) for side, p in procs.items()}
        slices = {side: [] for side in procs}
        t0 = t = time.monotonic()
        while t - t0 < args.seconds - 1e-6:
            time.sleep(min(args.slice, args.seconds - (t - t0)))
            now = time.monotonic()
            for side, p in procs.items():
                cpu = main_thread_seconds(p.pid)
                slices[side].append(100 * (cpu - last[side]) / (now - t))
                last[side] = cpu
            t = now
    load_after = os.getloadavg()

    taken = len(next(iter(slices.values())))
    print(f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after; {taken} slices of {args.slice:g} s")
    print("| build | client windows | main thread, % of a core (median of slices, min-max) | x of none |")
    print("| --- | --- | --- | --- |")
    results = {}
    for name, _ in builds:
        none = statistics.median(slices[(name, 0)])
        for n in COUNTS:
            s = slices[(name, n)]
            median = statistics.median(s)
            ratio = median / none if none > 0 else float("nan")
            results[f"{name}-{n}"] = {"median_pct": round(median, 3), "slices_pct": [round(x, 3) for x in s],
                                      "x_of_none": round(ratio, 2)}
            print(f"| {name} | {n} | {median:.2f} ({min(s):.2f}-{max(s):.2f}) | {ratio:.2f} |")
    if args.json:
        Path(args.json).write_text(json.dumps({"load": [load_before, load_after], "results": results}, indent=1))


if __name__ == "__main__":
    main()
