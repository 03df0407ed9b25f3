#!/usr/bin/python3
"""Memory of the whole process tree over a long run with the Ops HUD open and
ticking and its tabs switched every --switch seconds, against a floor in the same
run: two private Xvfb desktops (tests/e2e/support/desktop.py), each with the real
program started with VDR_FORCE_HUD=1 on a fresh home whose page storage holds
seventeen running timers and a synced vault door (bench/support/measuring.py);
on the "switching" side the measure clicks the HUD's next tab (found in a
screenshot of its tab row) every --switch seconds, on the "floor" side the HUD
ticks on its first tab untouched. PSS (/proc/PID/smaps_rollup) of each tree is
sampled every --sample seconds and printed as a table, with the switching side over
the floor; a growth that the floor does not show is the tabs' own.

--player-mode runs both desktops as players run WebKit (its compositing on).

usage: memory_run.py PROGRAM [--minutes 120] [--switch 10] [--sample 60] [--player-mode] [--json FILE]"""
import argparse
import json
import os
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
for folder in (HERE.parent.parent / "tests" / "e2e" / "support", HERE.parent / "support"):
    sys.path.insert(0, str(folder))
from desktop import Desktop  # noqa: E402
from hud import TITLE as HUD_TITLE, painted, tab_band, tab_row  # noqa: E402
from measuring import pss_kib, start_seeded_program, tree  # noqa: E402
from pixels import Picture  # noqa: E402


def tab_points(d, wid):
    """The screen points of the HUD's tabs, read from a screenshot of its tab row."""
    shot = os.path.join(d.env["TMPDIR"], "hud.png")
    boxes = d.wait_for(lambda: painted(d, wid, shot) and tab_row(Picture(shot)), timeout=60,
                       what="the HUD's tab row")
    top, bottom = tab_band(Picture(shot))
    g = d.geometry(wid)
    x0, y0 = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])
    return [(x0 + (left + right) // 2, y0 + (top + bottom) // 2) for left, right in boxes]


def mib(pid):
    return round(pss_kib(tree(pid)) / 1024, 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--minutes", type=float, default=120.0)
    parser.add_argument("--switch", type=float, default=10.0)
    parser.add_argument("--sample", type=float, default=60.0)
    parser.add_argument("--player-mode", action="store_true")
    parser.add_argument("--json")
    args = parser.parse_args()
    load_before = os.getloadavg()
    rows = []
    mode = dict(tray=True, player_mode=args.player_mode)
    with Desktop(**mode) as ds, Desktop(**mode) as df:
        switching, _ = start_seeded_program(ds, args.program)
        floor, _ = start_seeded_program(df, args.program)
        wid = ds.wait_for(lambda: ds.windows(HUD_TITLE), timeout=60, what="the HUD window")[0]
        points = tab_points(ds, wid)
        print("| minute | switching (MiB) | floor (MiB) | switching / floor |\n|---:|---:|---:|---:|", flush=True)
        t0 = time.monotonic()
        next_sample, turn = t0, 0
        while True:
            now = time.monotonic()
            if now >= next_sample:
                row = {"minute": round((now - t0) / 60, 1), "switching_mib": mib(switching.pid),
                       "floor_mib": mib(floor.pid)}
                rows.append(row)
                print(f"| {row['minute']:6.1f} | {row['switching_mib']:7.1f} | {row['floor_mib']:7.1f} | "
                      f"{row['switching_mib'] / row['floor_mib']:.2f} |", flush=True)
                next_sample += args.sample
            if now - t0 >= args.minutes * 60:
                break
            turn = (turn + 1) % len(points)
            x, y = points[turn]
            ds.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
            time.sleep(args.switch)
        for p in (switching, floor):
            p.terminate()
            p.wait(10)
    load_after = os.getloadavg()
    first, last = rows[0], rows[-1]
    print(f"{len(points)} tabs, a switch every {args.switch:g} s over {last['minute']:.0f} min; load average "
          f"{load_before[0]:.1f} before, {load_after[0]:.1f} after, {os.cpu_count()} cores; growth: switching "
          f"{last['switching_mib'] - first['switching_mib']:+.1f} MiB, floor {last['floor_mib'] - first['floor_mib']:+.1f} MiB")
    if args.json:
        Path(args.json).write_text(json.dumps({"load": [load_before, load_after], "rows": rows}, indent=2) + "\n")


if __name__ == "__main__":
    main()
