#!/usr/bin/python3
"""The page-call round trip, timed from the page: `__VDR__.invoke` of a command that
only answers, through our layer (the page object, its relay, the page-call router
and the application's dispatcher), against the floor, a bare WebKitGTK page posting
to a script message handler registered with reply that answers with what it was
sent. Both pages come from a custom scheme, on one private Xvfb desktop
(tests/e2e/support/desktop.py).

Both programs run side by side and take their samples in turn, one sample at a
time (program, floor; the next pair floor, program), so a load that comes and goes
on the machine hits both alike and neither page runs while the other is timed. One
sample is one batch of BATCH calls made one after the other, its time divided by
BATCH; each page makes WARMUP calls before its first. The figures are the median
and the 10th to 90th percentile of every sample of a side, and against the floor
the median of the turns' ratios (the samples of one turn ran under the same load).
With --baseline OTHER, another build of our side (an older commit, say) takes its
samples in the same turns, so two builds compare in one run.

usage: roundtrip.py LAYER FLOOR [--samples 400] [--batch 50] [--warmup 200] [--baseline OTHER] [--json FILE]"""
import argparse
import json
import os
import queue
import statistics
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
for folder in (os.path.join(HERE, "..", "..", "tests", "e2e", "support"), os.path.join(HERE, "..", "support")):
    sys.path.insert(0, folder)
from desktop import Desktop  # noqa: E402
from measuring import pair_ratios  # noqa: E402


class Side:
    """One program whose page takes a sample for each line it is sent."""

    def __init__(self, d, name, program, query, timeout):
        self.name, self.timeout = name, timeout
        self.proc = d.spawn([program, query], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line) for line in self.proc.stdout], daemon=True).start()

    def figures(self):
        try:
            figures = json.loads(self.lines.get(timeout=self.timeout))
        except queue.Empty:
            raise SystemExit(f"roundtrip: {self.name} gave no figures within {self.timeout} s")
        if "error" in figures:
            raise SystemExit(f"roundtrip: {self.name}: {figures['error']}")
        return figures

    def sample(self):
        self.proc.stdin.write("sample\n")
        self.proc.stdin.flush()
        return self.figures()["perCallMs"]

    def end(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("layer")
    parser.add_argument("floor")
    parser.add_argument("--samples", type=int, default=400)
    parser.add_argument("--batch", type=int, default=50)
    parser.add_argument("--warmup", type=int, default=200)
    parser.add_argument("--baseline", metavar="OTHER", help="another build of our side, sampled in each turn too")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--json")
    args = parser.parse_args()
    query = f"warmup={args.warmup}&batch={args.batch}"
    programs = {"program": args.layer, "floor": args.floor}
    if args.baseline:
        programs["baseline"] = args.baseline
    samples = {name: [] for name in programs}
    load_before = os.getloadavg()
    with Desktop(tray=False) as d:
        sides = [Side(d, name, program, query, args.timeout) for name, program in programs.items()]
        steps = [side.figures()["timerStepMs"] for side in sides]
        for i in range(args.samples):
            for side in sides if i % 2 == 0 else reversed(sides):
                samples[side.name].append(side.sample())
        for side in sides:
            side.end()
    load_after = os.getloadavg()
    print(f"load average before {load_before[0]:.1f}, after {load_after[0]:.1f} (1 min), {os.cpu_count()} cores")
    print(f"{args.samples} samples a side of {args.batch} calls each, after {args.warmup} warm-up calls; "
          f"performance.now() steps of {min(steps) * 1000:.0f} us")
    summary = {}
    for name, values in samples.items():
        summary[name] = {"median": statistics.median(values), "p10": percentile(values, 0.1),
                         "p90": percentile(values, 0.9)}
        s = summary[name]
        print(f"{name:8s} median {s['median']:.3f} ms a call   p10-p90 {s['p10']:.3f}-{s['p90']:.3f} ms")
    for name in (n for n in samples if n != "floor"):
        ratio = summary[name]["against_floor"] = pair_ratios(samples[name], samples["floor"])
        print(f"{name:8s} {ratio['median']:.2f} x the floor (median of the turns' ratios; min {ratio['min']:.2f}, "
              f"max {ratio['max']:.2f})")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"load": [load_before, load_after], "summary": summary, "samples": samples}, f, indent=1)


if __name__ == "__main__":
    main()
