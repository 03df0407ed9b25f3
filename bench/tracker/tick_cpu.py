#!/usr/bin/python3
"""CPU of one tick in the tracker overlay, for lists of 10, 100 and 1000 cards (or
--cards), against a floor in the same run: two private Xvfb desktops
(tests/e2e/support/desktop.py), each with the real program started with
VDR_FORCE_HUD=1 (the control panel, the HUD, whose crafting tab draws the list too,
and the tracker, open by default settings) on a fresh home whose tracked-cards file
holds that many cards. Once both have drawn and settled, the measure clicks the
first material of the tracker on the "tick" side --ticks times, --pause seconds
apart (each click ticks or unticks it; the tracker saves the whole list, and the
native side sends it to every window and to each by name), and on the "floor" side
at the same moments a spot of the tracker without a control (its top left corner):
a click that changes nothing, whose own cost (the pointer, the window, the view)
both sides pay. A tick's CPU is the whole tree's CPU above the floor's, divided by
the ticks; the growth with the cards is printed as a table.

usage: tick_cpu.py PROGRAM [--cards 10,100,1000] [--ticks 3] [--pause 3] [--settle 8] [--json FILE]"""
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
from hud import TITLE as HUD_TITLE  # noqa: E402
from measuring import proc_stats, tree_cpu  # noqa: E402
from pixels import Picture  # noqa: E402
from tracked_cards import CARDS, TRACKER_TITLE, cards_file, material_lines, stored_cards  # noqa: E402


def seed_many(home, n):
    """n cards like the tests' one, each with a trackId of its own."""
    cards = [dict(CARDS[0], trackId=f"ballast:{i}:abcde", name=f"Ballast {i}") for i in range(n)]
    os.makedirs(os.path.dirname(cards_file(home)), exist_ok=True)
    Path(cards_file(home)).write_text(json.dumps(cards))


def start(d, program, n):
    seed_many(d.home, n)
    p = d.spawn([program], env=dict(d.env, VDR_FORCE_HUD="1"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tracker = d.wait_for(lambda: d.windows(TRACKER_TITLE), timeout=90, what="the tracker window")[0]
    hud = d.wait_for(lambda: d.windows(HUD_TITLE), timeout=90, what="the HUD window")[0]
    return p, tracker, hud


def first_material(d, wid):
    """The screen point of the tracker's first material line, once it is drawn."""
    path = os.path.join(d.env["TMPDIR"], "tracker.png")

    def drawn():
        if subprocess.run(["import", "-silent", "-window", wid, "png:" + path], env=d.env, capture_output=True,
                          timeout=30).returncode != 0:
            return None
        lines = material_lines(Picture(path))
        return lines[0] if len(lines) >= 2 else None

    x, y = d.wait_for(drawn, timeout=120, what="the tracker's material lines")
    g = d.geometry(wid)
    return int(g["Absolute upper-left X"]) + x + 2, int(g["Absolute upper-left Y"]) + y + 4


def corner(d, wid):
    g = d.geometry(wid)
    return int(g["Absolute upper-left X"]) + 6, int(g["Absolute upper-left Y"]) + 6


def click(d, point):
    """A click at the point; the pointer then leaves the windows, since a move with
    --sync to where the pointer already is waits for a motion that never comes."""
    d.run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1"], check=True)
    d.run(["xdotool", "mousemove", "960", "1070"], check=True)


def tree_seconds(pid):
    return sum(cpu for _, cpu in tree_cpu(pid, proc_stats()).values())


def one_size(program, n, ticks, pause, settle):
    with Desktop(tray=True) as dt, Desktop(tray=True) as df:
        tick, tracker, hud = start(dt, program, n)
        floor, floor_tracker, floor_hud = start(df, program, n)
        # The forced HUD sits over the tracker: moved aside, as a player would.
        time.sleep(1.5)
        for d, w in ((dt, hud), (df, floor_hud)):
            d.run(["xdotool", "windowmove", "--sync", w, "16", "170"], check=True)
        at = first_material(dt, tracker)
        first_material(df, floor_tracker)
        spot = corner(df, floor_tracker)
        time.sleep(settle)
        before = (tree_seconds(tick.pid), tree_seconds(floor.pid))
        t0 = time.monotonic()
        for i in range(ticks):
            click(dt, at)
            click(df, spot)
            want = i % 2 == 0  # the first material starts unticked
            dt.wait_for(lambda: (lambda c: bool(c) and c[0]["mats"][0]["done"] is want)(stored_cards(dt.home)),
                        timeout=60, what=f"tick {i + 1} in the file")
            time.sleep(pause)
        wall = time.monotonic() - t0
        after = (tree_seconds(tick.pid), tree_seconds(floor.pid))
        for p in (tick, floor):
            p.terminate()
            p.wait(10)
    used, floor_used = after[0] - before[0], after[1] - before[1]
    return {"cards": n, "ticks": ticks, "seconds": round(wall, 2), "tick_side_s": round(used, 3),
            "floor_s": round(floor_used, 3), "per_tick_s": round((used - floor_used) / ticks, 3),
            "ratio": round(used / floor_used, 2) if floor_used > 0 else None}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--cards", default="10,100,1000")
    parser.add_argument("--ticks", type=int, default=3)
    parser.add_argument("--pause", type=float, default=3.0)
    parser.add_argument("--settle", type=float, default=8.0)
    parser.add_argument("--json")
    args = parser.parse_args()
    load_before = os.getloadavg()
    rows = [one_size(args.program, int(n), args.ticks, args.pause, args.settle) for n in args.cards.split(",")]
    load_after = os.getloadavg()
    print(f"A tracker tick: the whole tree's CPU above the floor's (the same clicks on no control), {args.ticks} ticks {args.pause:g} s apart; "
          f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after, {os.cpu_count()} cores")
    print("| cards | CPU per tick (s) | tick side (s) | floor (s) | tick side / floor | over (s) |")
    print("|---:|---:|---:|---:|---:|---:|")
    for r in rows:
        print(f"| {r['cards']} | {r['per_tick_s']:.3f} | {r['tick_side_s']:.2f} | {r['floor_s']:.2f} | "
              f"{r['ratio'] if r['ratio'] is not None else '-'} | {r['seconds']:.1f} |")
    if args.json:
        Path(args.json).write_text(json.dumps({"load": [load_before, load_after], "rows": rows}, indent=2) + "\n")


if __name__ == "__main__":
    main()
