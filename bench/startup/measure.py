#!/usr/bin/python3
"""Start-up to first paint and resident memory of the whole process tree, for the
real program beside the floor program (one bare web view on a custom scheme),
measured in one run on a private Xvfb desktop.

usage: measure.py PROGRAM FLOOR [RUNS]"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support"))
from desktop import Desktop  # noqa: E402


def tree(pid):
    """pid and every descendant, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def rss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def painted(d, wid):
    # A painted page is not one flat colour.
    out = d.run(["import", "-silent", "-window", wid, "-format", "%[fx:standard_deviation]", "info:"])
    try:
        return float(out.strip() or 0) > 0.01
    except ValueError:
        return False


def one_run(argv, title):
    with Desktop(tray=True) as d:
        start = time.monotonic()
        p = d.spawn(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wid = d.wait_for(lambda: (d.windows(title) or [None])[0], timeout=60, what=title)
        d.wait_for(lambda: painted(d, wid), timeout=60, what="first paint")
        first_paint = time.monotonic() - start
        time.sleep(5)  # let the web processes settle
        rss = rss_kib(tree(p.pid))
        p.terminate()
        p.wait(10)
        return first_paint, rss


def main():
    program, floor = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    results = {}
    for name, argv, title in (("program", [program], "Voidreach Divirura"), ("floor", [floor], "Floor")):
        samples = [one_run(argv, title) for _ in range(runs)]
        results[name] = (statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples))
    for name, (paint, rss) in results.items():
        print(f"{name:8s} first paint {paint * 1000:7.0f} ms   resident {rss / 1024:7.1f} MiB")
    print(f"ratio    first paint {results['program'][0] / results['floor'][0]:.2f}   "
          f"resident {results['program'][1] / results['floor'][1]:.2f}")


if __name__ == "__main__":
    main()
