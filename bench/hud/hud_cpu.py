#!/usr/bin/python3
"""CPU of the whole process tree with the Ops HUD open and ticking, beside three floors
of the same windows, all four at once over the same slices of time, each on a
private Xvfb desktop (tests/e2e/support/desktop.py):
  - "program": the real program started with VDR_FORCE_HUD=1 on a fresh home whose
    page storage was seeded with seventeen running timers and a synced vault door
    (the control panel, the HUD with every timer counting down, and the tracker
    overlay, open by default settings);
  - "ticking": the floor program (bench/startup/floor.cpp) with --tracker --hud
    --ticking: three bare WebKitGTK views of the same sizes on a custom scheme, the
    HUD's with three clock texts rewritten on each new second (checked four times a
    second, as the HUD does) at the places and sizes of the HUD's three ticking
    texts: WebKit's own price of a page with clocks;
  - "overlay": the floor like for like: --tracker --hud --overlay --hud-page, its three
    windows set up as the layer sets up overlays and the HUD's view showing the HUD's
    own built page (markup and CSS, from the build's dist folder, or --dist) without
    its script, with the same three clocks ticking in the HUD's own elements: what the
    program costs beyond it is its script and the layer;
  - "drawn": the same, with the Hangar tab's five lamps and its progress bar drawn as
    the seeded program draws them when the measure starts (its page computes them
    with the HUD's own hangar cycle, the built-in one the seeded program falls back
    on): what the page draws through its script, without the script;
  - "floor": the same with --tracker --hud alone, every page static.
The tree is the process and every descendant (web processes, the network process),
found afresh at each slice; the timer is utime + stime from /proc/<pid>/stat.
All sides run through the same load, so the machine's other work hits them alike.
The program's CPU over each floor's is printed over the whole run and slice by slice:
short slices (2 s by default) put the HUD's once-a-second work in every one of them,
so the slices' ratios agree.

usage: hud_cpu.py PROGRAM FLOOR [--seconds 60] [--slice 2] [--warmup 8] [--dist DIR] [--json FILE]
                  [--player-mode] [--compositor picom]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
for folder in (HERE.parent.parent / "tests" / "e2e" / "support", HERE.parent / "support"):
    sys.path.insert(0, str(folder))
from desktop import Desktop  # noqa: E402
from measuring import CLK_TCK, measure, print_ratios, report, start_seeded_program  # noqa: E402


def start_floor(d, floor, *flags):
    proc = d.spawn([floor, "--tracker", "--hud", *flags], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for title in ("Floor", "Floor Tracker", "Floor HUD"):
        d.wait_for(lambda t=title: d.windows(t), timeout=90, what=title)
    return proc


def hud_page_without_script(dist, into):
    """The built HUD page without its script, its vault block shown synced as the
    seeded program shows it; written to into."""
    html, removed = re.subn(r"<script\b.*?</script>", "", (Path(dist) / "ops-hud.html").read_text(), flags=re.S)
    shown = 'id="ruinSyncedStats" class="stats"'
    synced = html.replace(f"{shown} hidden", shown).replace('id="ruinUnsynced" class="note"',
                                                          'id="ruinUnsynced" class="note" hidden')
    if removed != 1 or synced.count(" hidden") != html.count(" hidden"):
        raise SystemExit("hud_cpu: the HUD page's script or vault block is not where this measure expects them")
    Path(into).write_text(synced)
    return into


def with_lamps_drawn(page, into):
    """The page at page with the lamps and the cycle bar the seeded program shows now,
    from the HUD's own hangar cycle (under web/); written to into."""
    script = ("import('./assets/hud/hangarCycle.js').then((m) => { const s = m.hangarSnapshot("
              "m.deriveHangarCfg(m.FALLBACK_CFG), Date.now()); "
              "console.log(JSON.stringify([s.lightColors, Math.round(s.cycleProgress * 100)])); });")
    out = subprocess.run(["node", "-e", script], cwd=HERE.parent.parent / "web", capture_output=True, text=True,
                         check=True).stdout
    colours, percent = json.loads(out)
    lamps = "".join(f'<span class="led {c}" data-i="{i}"></span>' for i, c in enumerate(colours, 1))
    html = Path(page).read_text()
    drawn = html.replace('<div id="leds" class="leds"></div>', f'<div id="leds" class="leds">{lamps}</div>')
    drawn = drawn.replace('<div id="cycleBar"></div>', f'<div id="cycleBar" style="width: {percent}%;"></div>')
    if drawn.count('class="led ') != len(colours) or "cycleBar\" style" not in drawn:
        raise SystemExit("hud_cpu: the HUD page's lamps or cycle bar are not where this measure expects them")
    Path(into).write_text(drawn)
    return into


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("floor")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--slice", type=float, default=2.0)
    parser.add_argument("--warmup", type=float, default=8.0)
    parser.add_argument("--dist", help="the built front end (default: dist beside the program's src folder)")
    parser.add_argument("--json")
    parser.add_argument("--player-mode", action="store_true",
                        help="WebKit's compositing on, as players run it (default: the desktop tests' faster mode)")
    parser.add_argument("--compositor", choices=["picom"],
                        help="every desktop with a compositor beside its window manager (default: none)")
    args = parser.parse_args()

    dist = Path(args.dist) if args.dist else Path(args.program).resolve().parent.parent / "dist"
    load_before = os.getloadavg()
    mode = {"tray": True, "player_mode": args.player_mode, "compositor": args.compositor}
    with (Desktop(**mode) as dp, Desktop(**mode) as dt, Desktop(**mode) as do, Desktop(**mode) as dd,
          Desktop(**mode) as df):
        program, seeded = start_seeded_program(dp, args.program)
        ticking = start_floor(dt, args.floor, "--ticking")
        page = hud_page_without_script(dist, Path(do.env["TMPDIR"]) / "ops-hud.html")
        overlay = start_floor(do, args.floor, "--overlay", "--hud-page", str(page))
        lamps = with_lamps_drawn(page, Path(dd.env["TMPDIR"]) / "ops-hud.html")
        drawn = start_floor(dd, args.floor, "--overlay", "--hud-page", str(lamps))
        floor = start_floor(df, args.floor)
        time.sleep(args.warmup)
        wall, slices, totals = measure({"program": program.pid, "ticking": ticking.pid, "overlay": overlay.pid,
                                        "drawn": drawn.pid, "floor": floor.pid}, args.seconds, args.slice)
    load_after = os.getloadavg()

    print(f"CPU of the whole tree over {wall:.0f} s in {len(slices['program'])} slices "
          f"(clock ticks of {1000 / CLK_TCK:.0f} ms); load average {load_before[0]:.1f} before, "
          f"{load_after[0]:.1f} after, {os.cpu_count()} cores; timers seeded: {'yes' if seeded else 'NO'}")
    results = report(wall, slices, totals)
    ratios = print_ratios(slices, [("program", "overlay"), ("program", "drawn"), ("program", "ticking"),
                                   ("program", "floor")])
    if args.json:
        Path(args.json).write_text(json.dumps({"seconds": round(wall, 3), "load": [load_before, load_after],
                                               "seeded": seeded, "results": results, "ratios": ratios},
                                              indent=2) + "\n")


if __name__ == "__main__":
    main()
