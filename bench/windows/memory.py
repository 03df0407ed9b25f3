#!/usr/bin/python3
"""Memory of the whole process tree with the control panel, the Ops HUD and the mini
map open, beside a floor of three bare WebKitGTK views of the same sizes, on private
Xvfb desktops (tests/e2e/support/desktop.py), one fresh desktop and home per sample,
in pairs taken one right after the other (program, floor; the next pair floor,
program) so a load that comes and goes hits both sides alike:
  program  the real program with VDR_FORCE_HUD=1 and the tracker overlay switched
           off in its stored settings (so the three windows are the only ones); once
           the HUD is up, its "CZ Maps" tab is clicked and then its first thumbnail,
           which opens the "Ops Map" window. Measured in three states, each after a
           settle: "maps" once the map has drawn its picture; "first tab" once the
           HUD is back on its first tab; "map closed" once the map's close button has
           hidden it too (its window and web process stay, as in use);
  floor    bench/startup/floor.cpp with --hud --map: "Floor" 460 x 1020, "Floor HUD"
           600 x 740, "Floor Map" 380 x 380, static pages on a custom scheme; every
           state of the program is set against it.
With --baseline OTHER, each pair also takes a sample of another build of the program
(an older commit, say) started the same way, so two builds compare in one run.
Memory: PSS (/proc/PID/smaps_rollup) summed over the process and every descendant
(web processes, the network process); each process's share is printed beside the
sum in the order the processes started (the web processes: panel, HUD, map). Each
state's figure against the floor is the median of its pairs' ratios.

usage: memory.py PROGRAM FLOOR [--pairs 4] [--settle 4] [--baseline OTHER] [--json FILE] [--player-mode]"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
E2E = HERE.parent.parent / "tests" / "e2e"
for folder in (E2E / "support", HERE.parent / "support"):
    sys.path.insert(0, str(folder))
from desktop import Desktop  # noqa: E402
from hud import flag_lines, painted, start_forced, tab_band, tab_row  # noqa: E402
from measuring import PaintProbe, pair_ratios, pss_kib, spread, tree, wait_painted  # noqa: E402
from minimap import click, corner, first_thumbnail, open_from_thumbnail, screen_shot, shows_a_picture  # noqa: E402
from panel import TITLE as PANEL  # noqa: E402
from pixels import Picture  # noqa: E402
from stored_prefs import APP_ID, change_prefs, prefs_stored  # noqa: E402
from tracked_cards import TRACKER_TITLE as TRACKER  # noqa: E402

FLOOR_TITLES = ("Floor", "Floor HUD", "Floor Map")


def stored_settings_without_tracker(program, into, player_mode):
    """A first run stores the control panel's settings; the tracker is then switched
    off in them and the program's data folder kept at into, for every sample's home."""
    with Desktop(tray=True, player_mode=player_mode) as d:
        p = d.spawn([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        d.wait_for(lambda: prefs_stored(d.home), timeout=60, what="the stored settings")
        d.quit_by_tray(p)
        change_prefs(d.home, craftingTrackedEnabled=False)
        shutil.copytree(Path(d.home) / ".local" / "share" / APP_ID, into)


def tree_memory(pids):
    return {"pss_mib": round(pss_kib(pids) / 1024, 1), "processes": len(pids),
            "by_process": [(round(pss_kib([pid]) / 1024, 1), command(pid)) for pid in sorted(pids)]}


def program_states(d, program, settle):
    """Starts the program with the HUD forced, opens its maps tab and the first
    thumbnail's map, then goes back to the first tab and closes the map; measures
    the tree in each state."""
    shots = d.env["TMPDIR"]
    p, hud = start_forced(d, program)
    d.wait_for(lambda: flag_lines(d), timeout=60, what="the HUD page to report ready")
    x0, y0 = corner(d, hud)
    shot = os.path.join(shots, "hud.png")
    d.wait_for(lambda: painted(d, hud, shot) and len(tab_row(Picture(shot))) == 5, timeout=60, what="the tab row")
    picture = Picture(shot)
    top, bottom = tab_band(picture)
    tabs = tab_row(picture)

    def click_tab(i):
        left, right = tabs[i]
        click(d, x0 + (left + right) // 2, y0 + (top + bottom) // 2)

    tab_shot = os.path.join(shots, "hud_maps_tab.png")

    def maps_tab_shown():
        click_tab(1)  # "CZ Maps"
        return painted(d, hud, tab_shot) and first_thumbnail(Picture(tab_shot), bottom + 1)

    d.wait_for(maps_tab_shown, timeout=60, what="the maps tab")
    wid = open_from_thumbnail(d, hud, bottom + 1, shots, timeout=60)
    if d.windows(TRACKER):
        raise SystemExit("memory: the tracker overlay is open, the stored settings did not hold")
    g = d.geometry(wid)
    x, y, side = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]), int(g["Width"])
    d.wait_for(lambda: shows_a_picture(screen_shot(d, os.path.join(shots, "map.png"), x, y, side, side)),
               timeout=60, what="the map's picture drawn")
    states = {}
    time.sleep(settle)
    states["maps"] = dict(tree_memory(tree(p.pid)), windows=len(d.windows(PANEL) + d.windows("Ops HUD") + [wid]))
    click_tab(0)
    time.sleep(settle)
    states["first tab"] = tree_memory(tree(p.pid))
    click(d, x + side - 18, y + side - 18)  # the map's close button, the last round one
    d.wait_for(lambda: not d.windows("Ops Map"), timeout=10, what="the map to hide")
    time.sleep(settle)
    states["map closed"] = tree_memory(tree(p.pid))
    return p, states


def command(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def one_sample(side, program, floor, settings, settle, player_mode):
    """The side's states, each with its PSS, process count and shares."""
    with Desktop(tray=True, player_mode=player_mode) as d:
        if side != "floor":
            shutil.copytree(settings, Path(d.home) / ".local" / "share" / APP_ID)
            p, states = program_states(d, program, settle)
        else:
            probe = PaintProbe(d)
            start = time.monotonic()
            p = d.spawn([floor, "--hud", "--map"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for title in FLOOR_TITLES:
                wait_painted(d, probe, title, start)
            time.sleep(settle)
            states = {"views": dict(tree_memory(tree(p.pid)), windows=sum(len(d.windows(t)) for t in FLOOR_TITLES))}
        p.terminate()
        p.wait(10)
        return states


def summarize(samples):
    """Each side's and state's PSS, and its ratio to the floor taken pair by pair:
    other programs' web processes that come and go share their pages with the sides
    of the pair they run beside, so sides compare within a pair, not across pairs."""
    floor = [s["pss_mib"] for s in samples["floor"]["views"]]
    return {side: {state: {"pss_mib": spread([s["pss_mib"] for s in ss]),
                           "against_floor": pair_ratios([s["pss_mib"] for s in ss], floor)}
                   for state, ss in states.items()}
            for side, states in samples.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("floor")
    parser.add_argument("--pairs", type=int, default=4)
    parser.add_argument("--settle", type=float, default=4.0)
    parser.add_argument("--baseline", metavar="OTHER", help="another build of the program, sampled in each pair too")
    parser.add_argument("--json")
    parser.add_argument("--player-mode", action="store_true",
                        help="WebKit's compositing on, as players run it (default: the desktop tests' faster mode)")
    args = parser.parse_args()
    sides = ("program", "floor") + (("baseline",) if args.baseline else ())
    load_before = os.getloadavg()
    samples = {}
    with tempfile.TemporaryDirectory(prefix="vdr-bench-settings-") as folder:
        settings = os.path.join(folder, APP_ID)
        stored_settings_without_tracker(args.program, settings, args.player_mode)
        for i in range(args.pairs):
            for side in sides if i % 2 == 0 else tuple(reversed(sides)):
                program = args.baseline if side == "baseline" else args.program
                for state, s in one_sample(side, program, args.floor, settings, args.settle, args.player_mode).items():
                    samples.setdefault(side, {}).setdefault(state, []).append(s)
                    print(f"pair {i + 1} {side:8s} {state:10s} PSS {s['pss_mib']:6.1f} MiB  {s['processes']} processes"
                          + (f"  {s['windows']} windows" if "windows" in s else "") + ": "
                          + ", ".join(f"{c} {m}" for m, c in s["by_process"]), flush=True)
    load_after = os.getloadavg()
    print(f"\nload average before {load_before[0]:.1f}, after {load_after[0]:.1f} (1 min), {os.cpu_count()} cores")
    summary = summarize(samples)
    for side, states in summary.items():
        for state, s in states.items():
            pss, ratio = s["pss_mib"], s["against_floor"]
            print(f"{side:8s} {state:10s} PSS median {pss['median']:6.1f} MiB (min {pss['min']}, max {pss['max']})"
                  f"   against the floor {ratio['median']:.2f} (pairs: min {ratio['min']:.2f}, max {ratio['max']:.2f})")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"load": [load_before, load_after], "summary": summary, "samples": samples}, f, indent=1)


if __name__ == "__main__":
    main()
