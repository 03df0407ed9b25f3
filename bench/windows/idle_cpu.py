#!/usr/bin/python3
"""Idle CPU of the whole process tree with the control panel, the Ops HUD and the
tracker overlay open, beside the same windows with their pages' timers stopped (the
floor), both at once over the same slices of time, each on a private Xvfb desktop
(tests/e2e/support/desktop.py). Both sides are the real program, started alike:
VDR_FORCE_HUD=1 on a fresh home whose page storage holds seventeen running timers
and a synced vault door (bench/support/measuring.py seeds them) and whose tracked-cards
file holds one card, so the tracker, open by default settings, draws it. After the
warm-up the floor's web processes are stopped (SIGSTOP) for the whole measure: no
page timer fires and no page draws, while our process and the network process run
as they would; they are let go again before the end. The tree is found afresh at
each slice; the timer is utime + stime from /proc/<pid>/stat.

usage: idle_cpu.py PROGRAM [--seconds 60] [--slice 10] [--warmup 10] [--json FILE] [--player-mode]"""
import argparse
import contextlib
import json
import os
import signal
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
E2E = HERE.parent.parent / "tests" / "e2e"
for folder in (E2E / "support", HERE.parent / "support"):
    sys.path.insert(0, str(folder))
from desktop import Desktop  # noqa: E402
from measuring import CLK_TCK, measure, proc_stats, report, start_seeded_program, tree_cpu  # noqa: E402
from tracked_cards import TRACKER_TITLE as TRACKER, seed_cards  # noqa: E402

WEB_PROCESS = "WebKitWebProces"  # the kernel keeps 15 characters of the name


def start_three_windows(d, program):
    seed_cards(d.home)
    proc, seeded = start_seeded_program(d, program)
    d.wait_for(lambda: d.windows(TRACKER), timeout=60, what="the tracker window")
    return proc, seeded


@contextlib.contextmanager
def web_processes_stopped(root):
    pids = [pid for pid, (comm, _) in tree_cpu(root, proc_stats()).items() if comm == WEB_PROCESS]
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        yield pids
    finally:
        for pid in pids:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGCONT)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--slice", type=float, default=10.0)
    parser.add_argument("--warmup", type=float, default=10.0)
    parser.add_argument("--json")
    parser.add_argument("--player-mode", action="store_true",
                        help="WebKit's compositing on, as players run it (default: the desktop tests' faster mode)")
    args = parser.parse_args()

    load_before = os.getloadavg()
    mode = {"tray": True, "player_mode": args.player_mode}
    with Desktop(**mode) as dp, Desktop(**mode) as df:
        program, seeded_program = start_three_windows(dp, args.program)
        floor, seeded_floor = start_three_windows(df, args.program)
        time.sleep(args.warmup)
        with web_processes_stopped(floor.pid) as stopped:
            wall, slices, totals = measure({"program": program.pid, "floor": floor.pid}, args.seconds, args.slice)
        for p in (program, floor):
            p.terminate()
            p.wait(10)
    load_after = os.getloadavg()

    seeded = seeded_program and seeded_floor
    print(f"CPU of the whole tree over {wall:.0f} s in {len(slices['program'])} slices "
          f"(clock ticks of {1000 / CLK_TCK:.0f} ms); load average {load_before[0]:.1f} before, "
          f"{load_after[0]:.1f} after, {os.cpu_count()} cores; timers seeded: {'yes' if seeded else 'NO'}; "
          f"floor: {len(stopped)} web processes stopped")
    results = report(wall, slices, totals)
    if args.json:
        Path(args.json).write_text(json.dumps({"seconds": round(wall, 3), "load": [load_before, load_after],
                                               "seeded": seeded, "stopped": len(stopped), "results": results},
                                              indent=2) + "\n")


if __name__ == "__main__":
    main()
