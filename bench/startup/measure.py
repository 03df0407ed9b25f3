#!/usr/bin/python3
"""Start-up to first paint and memory of the whole process tree, for the real
program beside a floor program of bare WebKitGTK views on a custom scheme, on
private Xvfb desktops (tests/e2e/support/desktop.py), one fresh desktop and home
folder per sample.

Two cases, each as pairs of samples taken one right after the other (program,
floor; the next pair floor, program), so a load that comes and goes on the
machine hits both sides alike. The program shows the tracker overlay by default,
so every floor has a view of the tracker's size beside the panel's: as many web
processes as the program has, of the same sizes.
  panel      the program as started by a user (panel and tracker), against
             "floor --tracker" (two views);
  panel+hud  the program with VDR_FORCE_HUD=1, against "floor --tracker --hud"
             (three views);
  panel-page (on asking) the program against "floor --tracker --panel-dist": the
             floor's panel view showing the program's built control panel page
             without its script (its markup and styles, served from the build's dist/);
  panel-stored (on asking) the program against "floor --tracker --stored": the
             floor with its page data on disk in a fresh folder, as the program
             keeps it.
With --baseline OTHER, each pair also takes a sample of another build of the
program (an older commit, say) started the same way, so two builds compare in one
run under the same load.

First paint: from the spawn to the first grab of the panel's window (in panel+hud
also of the HUD's window, "HUD first paint") (one X
GetImage of the window, every 10 ms) that is not one flat colour. Memory: PSS
(/proc/PID/smaps_rollup) summed over the process and every descendant (web
processes, the network process), after the pages have settled: once every window
has painted (the floor's views, the program's tracker) and, for panel+hud, the HUD
is up (its ready flag). A build without the tracker (an older --baseline) is
measured without it. The program's figures against the floor's (and the
baseline's) are the median of the pairs' ratios.

usage: measure.py PROGRAM FLOOR [--pairs 8] [--settle 4] [--baseline OTHER] [--json FILE] [--player-mode]"""
import argparse
import json
import os
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
for folder in (HERE.parent.parent / "tests" / "e2e" / "support", HERE.parent / "support"):
    sys.path.insert(0, str(folder))
from desktop import Desktop  # noqa: E402
from measuring import PaintProbe, pair_ratios, pss_kib, spread, tree, wait_painted  # noqa: E402

TRACKER = "Crafting Tracked"
HUD_TITLES = {"floor": "Floor HUD"}  # the program's HUD, also of a baseline, is "Ops HUD"


def hud_first_paint(d, probe, side, start):
    """Milliseconds from the spawn to the first paint of the HUD's window (the
    program shows it 3.5 s after its start, when forced)."""
    return round(wait_painted(d, probe, HUD_TITLES.get(side, "Ops HUD"), start)[1] * 1000)


def wait_shown(d, title, seconds):
    """Whether a window of that title shows up within the seconds."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if d.windows(title):
            return True
        time.sleep(0.1)
    return False


def built_front_end(program):
    """The front end the program was built with: dist/ of its build folder."""
    return os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(program))), "dist")


def one_sample(side, case, program, floor, settle, player_mode):
    with Desktop(tray=True, player_mode=player_mode) as d:
        probe = PaintProbe(d)
        hud = case == "panel+hud"
        if side != "floor":
            env = dict(d.env, **({"VDR_FORCE_HUD": "1"} if hud else {}))
            argv, title = [program], "Voidreach Divirura"
        else:
            flags = {"panel": [], "panel+hud": ["--hud"], "panel-stored": ["--stored"],
                     "panel-page": ["--panel-dist", built_front_end(program)]}[case]
            env, argv, title = d.env, [floor, "--tracker"] + flags, "Floor"
        start = time.monotonic()
        p = d.spawn(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mapped, paint = wait_painted(d, probe, title, start)
        hud_paint = hud_first_paint(d, probe, side, start) if hud else None
        if side != "floor":
            if side == "program" or wait_shown(d, TRACKER, settle):
                wait_painted(d, probe, TRACKER, start)
            if hud:
                flag = os.path.join(d.env["TMPDIR"], "vdr-ops-hud-ready.flag")
                d.wait_for(lambda: os.path.exists(flag), timeout=60, what="the HUD's ready flag")
        else:
            for other in ("Floor Tracker",) + (("Floor HUD",) if hud else ()):
                wait_painted(d, probe, other, start)
        time.sleep(settle)
        pids = tree(p.pid)
        pss = pss_kib(pids)
        p.terminate()
        p.wait(10)
        sample = {"mapped_ms": round(mapped * 1000), "paint_ms": round(paint * 1000),
                  "pss_mib": round(pss / 1024, 1), "processes": len(pids)}
        if hud_paint is not None:
            sample["hud_paint_ms"] = hud_paint
        return sample


def figures(samples):
    """The figures the samples of a side hold: the HUD's first paint in panel+hud."""
    return ("paint_ms", "pss_mib") + (("hud_paint_ms",) if all("hud_paint_ms" in s for s in samples) else ())


def print_hud_paint(case, side, summary, unit=" ms"):
    if "hud_paint_ms" in summary:
        hud = summary["hud_paint_ms"]
        digits = 0 if unit else 2
        print(f"{case:9s} {side:7s} HUD first paint median {hud['median']:.{digits}f}{unit} "
              f"(min {hud['min']:.{digits}f}, max {hud['max']:.{digits}f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("floor")
    parser.add_argument("--pairs", type=int, default=8)
    parser.add_argument("--settle", type=float, default=4.0)
    parser.add_argument("--cases", default="panel,panel+hud")
    parser.add_argument("--baseline", metavar="OTHER", help="another build of the program, sampled in each pair too")
    parser.add_argument("--json")
    parser.add_argument("--player-mode", action="store_true",
                        help="WebKit's compositing on, as players run it (default: the desktop tests' faster mode)")
    args = parser.parse_args()
    sides = ("program", "floor") + (("baseline",) if args.baseline else ())
    load_before = os.getloadavg()
    samples = {}
    for i in range(args.pairs):
        for case in args.cases.split(","):
            order = sides if i % 2 == 0 else tuple(reversed(sides))
            for side in order:
                program = args.baseline if side == "baseline" else args.program
                s = one_sample(side, case, program, args.floor, args.settle, args.player_mode)
                samples.setdefault(case, {}).setdefault(side, []).append(s)
                hud_paint = f"  HUD paint {s['hud_paint_ms']:5d} ms" if "hud_paint_ms" in s else ""
                print(f"pair {i + 1} {case:9s} {side:7s} mapped {s['mapped_ms']:5d} ms  paint {s['paint_ms']:5d} ms"
                      f"{hud_paint}  PSS {s['pss_mib']:6.1f} MiB  {s['processes']} processes", flush=True)
    load_after = os.getloadavg()
    summary = {}
    print(f"\nload average before {load_before[0]:.1f}, after {load_after[0]:.1f} (1 min), {os.cpu_count()} cores")
    for case, sides in samples.items():
        summary[case] = {}
        for side, ss in sides.items():
            summary[case][side] = {k: spread([s[k] for s in ss]) for k in figures(ss)}
            paint, pss = summary[case][side]["paint_ms"], summary[case][side]["pss_mib"]
            print(f"{case:9s} {side:7s} first paint median {paint['median']:6.0f} ms (min {paint['min']}, max "
                  f"{paint['max']})   PSS median {pss['median']:6.1f} MiB (min {pss['min']}, max {pss['max']})")
            print_hud_paint(case, side, summary[case][side])
        for against in ("floor", "baseline"):
            if against not in sides:
                continue
            ratios = {k: pair_ratios([s[k] for s in sides["program"]], [s[k] for s in sides[against]])
                      for k in figures(sides["program"])}
            summary[case]["program"][f"against_{against}"] = ratios
            paint, pss = ratios["paint_ms"], ratios["pss_mib"]
            print(f"{case:9s} program/{against:8s} first paint {paint['median']:.2f} (pairs: min {paint['min']:.2f}, "
                  f"max {paint['max']:.2f})   PSS {pss['median']:.2f} (pairs: min {pss['min']:.2f}, max {pss['max']:.2f})")
            print_hud_paint(case, f"program/{against}", ratios, "")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"load": [load_before, load_after], "summary": summary, "samples": samples}, f, indent=1)


if __name__ == "__main__":
    main()
