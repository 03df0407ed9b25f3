#!/usr/bin/python3
"""Threads our own process starts around the first HUD show: the program is started
with VDR_FORCE_HUD=1 on a private Xvfb desktop, /proc/PID/task is listed every
10 ms, and each thread id is stamped with the moment it was first seen. The show is
placed at the moment the "Ops HUD" window is first found mapped; the figure is the
number of thread ids first seen from 1 s before it to 5 s after it, beside the same
count over the 5 s before that (start-up's own threads) for comparison. Web
processes are not counted: they are WebKit's, the same on any commit.

usage: threads.py PROGRAM [--runs 3]"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support"))
from desktop import Desktop  # noqa: E402


def one_run(program):
    with Desktop(tray=True) as d:
        p = d.spawn([program], env=dict(d.env, VDR_FORCE_HUD="1"),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first_seen = {}
        shown = None
        last_window_check = 0.0
        end = time.monotonic() + 60
        while time.monotonic() < end and (shown is None or time.monotonic() < shown + 5.5):
            now = time.monotonic()
            try:
                for tid in os.listdir(f"/proc/{p.pid}/task"):
                    first_seen.setdefault(int(tid), now)
            except OSError:
                raise SystemExit("threads: the program ended")
            if shown is None and now - last_window_check > 0.05:
                last_window_check = now
                if d.windows("Ops HUD"):
                    shown = time.monotonic()
            time.sleep(0.01)
        if shown is None:
            raise SystemExit("threads: the HUD never showed")
        around = sum(1 for t in first_seen.values() if shown - 1 <= t <= shown + 5)
        before = sum(1 for t in first_seen.values() if shown - 6 <= t < shown - 1)
        p.terminate()
        p.wait(10)
        return around, before, len(first_seen)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    for i in range(args.runs):
        around, before, total = one_run(args.program)
        print(f"run {i + 1}: threads first seen from 1 s before the HUD show to 5 s after: {around}; "
              f"in the 5 s before that: {before}; thread ids seen in all: {total}", flush=True)


if __name__ == "__main__":
    main()
