#!/usr/bin/python3
"""The page-call round trip, timed from the page: `__VDR__.invoke` of a command that
only answers, through our layer (the page object, its relay, the page-call router
and the application's dispatcher), against the floor, a bare WebKitGTK page posting
to a script message handler registered with reply that answers with what it was
sent. Both on our custom scheme's kind of page, on one private Xvfb desktop
(tests/e2e/support/desktop.py).

The sides take turns, one run each a round (program, floor; the next round floor,
program), so a load that comes and goes on the machine hits both alike. Each run
starts its program, lets the page load and settle, makes warm-up calls, then takes
SAMPLES samples: one sample is one batch of BATCH calls made one after the other,
its time divided by BATCH. The figures are the median and the 10th to 90th
percentile of every sample of a side, and the ratio of the medians.

usage: roundtrip.py LAYER FLOOR [--rounds 20] [--samples 20] [--batch 50] [--warmup 200] [--json FILE]"""
import argparse
import json
import os
import queue
import statistics
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support"))
from desktop import Desktop  # noqa: E402


def one_run(d, program, query, timeout):
    """The figures one run of a side's program prints, as a dict."""
    p = d.spawn([program, query], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(line) for line in p.stdout], daemon=True).start()
    try:
        figures = json.loads(lines.get(timeout=timeout))
    except queue.Empty:
        raise SystemExit(f"roundtrip: {program} gave no figures within {timeout} s")
    finally:
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait(5)
    if "error" in figures:
        raise SystemExit(f"roundtrip: {program}: {figures['error']}")
    return figures


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("layer")
    parser.add_argument("floor")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--samples", type=int, default=20)
    parser.add_argument("--batch", type=int, default=50)
    parser.add_argument("--warmup", type=int, default=200)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--json")
    args = parser.parse_args()
    query = f"warmup={args.warmup}&samples={args.samples}&batch={args.batch}"
    sides = {"program": args.layer, "floor": args.floor}
    samples = {side: [] for side in sides}
    steps = {side: set() for side in sides}
    load_before = os.getloadavg()
    with Desktop(tray=False) as d:
        for i in range(args.rounds):
            order = list(sides) if i % 2 == 0 else list(reversed(sides))
            for side in order:
                figures = one_run(d, sides[side], query, args.timeout)
                samples[side].extend(figures["perCallMs"])
                steps[side].add(figures["timerStepMs"])
                print(f"round {i + 1:2d} {side:7s} median {statistics.median(figures['perCallMs']):.3f} ms a call",
                      flush=True)
    load_after = os.getloadavg()
    print(f"\nload average before {load_before[0]:.1f}, after {load_after[0]:.1f} (1 min), {os.cpu_count()} cores")
    print(f"{args.rounds} runs a side, {args.samples} samples a run, {args.batch} calls a sample, "
          f"performance.now() step {min(min(s) for s in steps.values()) * 1000:.0f} us")
    summary = {}
    for side, values in samples.items():
        summary[side] = {"median": statistics.median(values), "p10": percentile(values, 0.1),
                         "p90": percentile(values, 0.9), "samples": len(values)}
        s = summary[side]
        print(f"{side:7s} median {s['median']:.3f} ms a call   p10-p90 {s['p10']:.3f}-{s['p90']:.3f} ms")
    ratio = summary["program"]["median"] / summary["floor"]["median"]
    print(f"ratio   {ratio:.2f} x the floor (medians)")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"load": [load_before, load_after], "summary": summary, "ratio": ratio, "samples": samples},
                      f, indent=1)


if __name__ == "__main__":
    main()
