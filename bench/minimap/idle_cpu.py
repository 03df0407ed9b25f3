#!/usr/bin/python3
"""CPU of the mini map while it is open and nobody touches anything, against the
same program with the map closed, both at once over the same slices of time, each
on a private Xvfb desktop (tests/e2e/support/desktop.py). Both sides are the real
program on a fresh home whose control-panel settings the measure writes before the
start: the mini map on ("map") or off ("closed"), everything else at its default
(the tracker shows). The panel opens the map itself at its start, so no click lands
in the panel; the pointer rests in the screen's bottom right corner, off every
window, from before the start. Each side's tree is printed whole and by process,
and the panel's web process (the tree's first) apart; the ratios are map over
closed, slice by slice, for the tree and for the panel's web process. By default
both WebKit modes are measured, one pair after the other: the desktop tests' mode
(no compositing) and the players' (WebKit's compositing on, over software GL).
The timer is utime + stime from /proc/<pid>/stat.

usage: idle_cpu.py PROGRAM [--modes tests,player] [--seconds 60] [--slice 10] [--warmup 10] [--json FILE]"""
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
from measuring import CLK_TCK, measure, print_ratios, report, seed_page_storage, tree  # noqa: E402
from minimap import TITLE as MAP_TITLE  # noqa: E402
from panel import TITLE as PANEL_TITLE  # noqa: E402
from stored_prefs import PREFS_KEY  # noqa: E402

WEB_PROCESS = "WebKitWebProces"  # the kernel keeps 15 characters of the name
PREFS_REVISION = 2  # the settings record's revision, web/assets/panel/prefs.js
OFF_EVERY_WINDOW = ("1919", "1079")


def settings_script(map_on):
    record = json.dumps({"miniMapEnabled": map_on, "prefsRev": PREFS_REVISION})
    return f"localStorage.setItem({json.dumps(PREFS_KEY)}, {json.dumps(record)});"


def started_at(pid):
    """The process's start, in clock ticks after the boot (field 22 of its stat)."""
    raw = Path(f"/proc/{pid}/stat").read_text()
    return int(raw[raw.rindex(")") + 2 :].split()[19])


def panel_web_process(root):
    """The tree's first web process: the control panel's view is the first the
    program builds."""
    webs = []
    for pid in tree(root):
        try:
            if Path(f"/proc/{pid}/comm").read_text().strip() == WEB_PROCESS:
                webs.append((started_at(pid), pid))
        except OSError:
            pass
    if not webs:
        raise SystemExit("minimap idle: no web process in the program's tree")
    return min(webs)[1]


def start(d, program, map_on):
    seed_page_storage(d, settings_script(map_on))
    d.run(["xdotool", "mousemove", *OFF_EVERY_WINDOW], check=True)
    p = d.spawn([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d.wait_for(lambda: d.windows(PANEL_TITLE), timeout=60, what="the control panel")
    if map_on:
        d.wait_for(lambda: d.windows(MAP_TITLE), timeout=60, what="the mini map")
    return p


def one_mode(program, player, seconds, slice_seconds, warmup):
    with Desktop(tray=True, player_mode=player) as dm, Desktop(tray=True, player_mode=player) as dc:
        sides = {"map": start(dm, program, True), "closed": start(dc, program, False)}
        time.sleep(warmup)
        if dc.windows(MAP_TITLE):
            raise SystemExit("minimap idle: the map shows on the closed side")
        roots = {name: p.pid for name, p in sides.items()}
        roots.update({f"{name} panel": panel_web_process(p.pid) for name, p in sides.items()})
        wall, slices, totals = measure(roots, seconds, slice_seconds)
        for p in sides.values():
            p.terminate()
            p.wait(10)
    return wall, slices, totals


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--modes", default="tests,player")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--slice", type=float, default=10.0)
    parser.add_argument("--warmup", type=float, default=10.0)
    parser.add_argument("--json")
    args = parser.parse_args()

    out = {}
    for mode in args.modes.split(","):
        if mode not in ("tests", "player"):
            raise SystemExit(f"minimap idle: no mode {mode!r} (tests, player)")
        load_before = os.getloadavg()
        wall, slices, totals = one_mode(args.program, mode == "player", args.seconds, args.slice, args.warmup)
        load_after = os.getloadavg()
        print(f"Mini map open against closed ({'WebKit compositing' if mode == 'player' else 'no compositing'}): "
              f"CPU over {wall:.0f} s in {len(slices['map'])} slices (clock ticks of {1000 / CLK_TCK:.0f} ms); "
              f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after, {os.cpu_count()} cores")
        results = report(wall, slices, totals)
        ratios = print_ratios(slices, [("map", "closed"), ("map panel", "closed panel")])
        out[mode] = {"seconds": round(wall, 3), "load": [load_before, load_after], "results": results, "ratios": ratios}
    if args.json:
        Path(args.json).write_text(json.dumps(out, indent=2) + "\n")


if __name__ == "__main__":
    main()
