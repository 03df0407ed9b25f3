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
  - "floor": the same with --tracker --hud alone, every page static.
The tree is the process and every descendant (web processes, the network process),
found afresh at each slice; the timer is utime + stime from /proc/<pid>/stat.
All sides run through the same load, so the machine's other work hits them alike.

usage: hud_cpu.py PROGRAM FLOOR [--seconds 60] [--slice 10] [--warmup 8] [--dist DIR] [--json FILE]
"""
import argparse
import json
import os
import re
import sqlite3
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tests" / "e2e" / "support"))
from desktop import Desktop  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")
APP_IDENTIFIER = "com.tenmark.voidreach-overlays"

# Every timer running for the next half hour and the vault door synced now.
SEED_STORAGE = """
(() => {
  const now = Date.now();
  const timers = [];
  for (let i = 0; i < 17; i++) timers.push({ id: 'cz' + i, zone: 'seeded', running: true, endsAt: now + 1700000 + i * 1000 });
  localStorage.setItem('vdr.czTools.v1', JSON.stringify(timers));
  localStorage.setItem('vdr.czDoor.ruinVault.v3', JSON.stringify({ synced: true, openedAtMs: now }));
})();
"""

def gtk_imports():
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("WebKit2", "4.1")
    from gi.repository import Gio, GLib, Gtk, WebKit2

    return Gio, GLib, Gtk, WebKit2


def run_seed(data_home):
    """Writes the running timers into the real program's page storage: a page of the
    program's own origin, on the program's own data folder, sets them and then we wait
    for the storage to reach the disk."""
    Gio, GLib, Gtk, WebKit2 = gtk_imports()
    web_data = Path(data_home) / APP_IDENTIFIER / "webdata"
    manager = WebKit2.WebsiteDataManager(base_data_directory=str(web_data), base_cache_directory=str(web_data / "cache"))
    context = WebKit2.WebContext(website_data_manager=manager)
    page = f"<!doctype html><title>seeding</title><script>{SEED_STORAGE}document.title = 'seeded';</script>".encode()

    def answer(request):
        stream = Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(page))
        request.finish(stream, len(page), "text/html")

    context.register_uri_scheme("vdr", answer)
    security = context.get_security_manager()
    security.register_uri_scheme_as_secure("vdr")
    security.register_uri_scheme_as_cors_enabled("vdr")
    view = WebKit2.WebView(web_context=context)
    window = Gtk.Window(title="seeding")
    window.add(view)
    window.show_all()

    def on_title(*_):
        if view.get_title() == "seeded":
            GLib.timeout_add(3000, Gtk.main_quit)

    view.connect("notify::title", on_title)
    view.load_uri("vdr://app/seed.html")
    GLib.timeout_add(30000, Gtk.main_quit)
    Gtk.main()


# ---- /proc ---------------------------------------------------------------------------

def proc_stats():
    """{pid: (comm, ppid, cpu seconds)} of every process."""
    out = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            raw = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        comm = raw[raw.index("(") + 1 : raw.rindex(")")]
        fields = raw[raw.rindex(")") + 2 :].split()
        # fields[0] is field 3 (state): utime is field 14, stime 15.
        out[int(entry)] = (comm, int(fields[1]), (int(fields[11]) + int(fields[12])) / CLK_TCK)
    return out


def tree_cpu(root, stats):
    """{pid: (comm, cpu seconds)} of root and every descendant."""
    children = {}
    for pid, (_, ppid, _) in stats.items():
        children.setdefault(ppid, []).append(pid)
    found, todo = {}, [root]
    while todo:
        pid = todo.pop()
        if pid in stats:
            found[pid] = (stats[pid][0], stats[pid][2])
        todo.extend(children.get(pid, []))
    return found


def used_between(before, after):
    """CPU seconds by command name from one tree snapshot to the next; a process
    that started in between counts from zero."""
    by_comm = {}
    for pid, (comm, cpu) in after.items():
        by_comm[comm] = by_comm.get(comm, 0.0) + cpu - (before[pid][1] if pid in before else 0.0)
    return by_comm


# ---- the two sides ---------------------------------------------------------------------

def seeded_file(path):
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
            return db.execute("select count(*) from ItemTable where key = 'vdr.czTools.v1'").fetchone()[0] > 0
    except sqlite3.Error:
        return False


def start_program(d, program):
    data = Path(d.home) / ".local" / "share"
    subprocess.run([sys.executable, __file__, "--seed", str(data)], env=d.env, check=True, timeout=90)
    seeded = any(seeded_file(p) for p in (data / APP_IDENTIFIER).rglob("*.localstorage"))
    proc = d.spawn([program], env=dict(d.env, VDR_FORCE_HUD="1"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    flag = Path(d.env["TMPDIR"]) / "vdr-ops-hud-ready.flag"
    d.wait_for(lambda: flag.exists() or proc.poll() is not None, timeout=90, what="the HUD's ready flag")
    if proc.poll() is not None:
        raise SystemExit(f"hud_cpu: the program ended with {proc.returncode}")
    return proc, seeded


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


def measure(roots, seconds, slice_seconds):
    """CPU of each named tree over the same slices of time: the wall time, each
    tree's slices in % of a core, and its CPU seconds by command name."""
    stats = proc_stats()
    last = {name: tree_cpu(pid, stats) for name, pid in roots.items()}
    slices = {name: [] for name in roots}
    totals = {name: {} for name in roots}
    t0 = t = time.monotonic()
    while t - t0 < seconds - 1e-6:
        time.sleep(min(slice_seconds, seconds - (t - t0)))
        now = time.monotonic()
        stats = proc_stats()
        for name, pid in roots.items():
            snap = tree_cpu(pid, stats)
            used = used_between(last[name], snap)
            slices[name].append(100 * sum(used.values()) / (now - t))
            for comm, cpu in used.items():
                totals[name][comm] = totals[name].get(comm, 0.0) + cpu
            last[name] = snap
        t = now
    return t - t0, slices, totals


def report(wall, slices, totals):
    """Prints each tree's CPU, its slices and its processes; returns them."""
    results = {}
    for name in slices:
        total = sum(totals[name].values())
        results[name] = {"cpu_s": round(total, 3), "cpu_pct": round(100 * total / wall, 3),
                         "slices_pct": [round(x, 3) for x in slices[name]],
                         "by_process": {k: round(v, 3) for k, v in sorted(totals[name].items())}}
        print(f"  {name:8s} {total:7.2f} s  {100 * total / wall:5.2f} % of a core  "
              f"(slices: median {statistics.median(slices[name]):.2f} %, min {min(slices[name]):.2f}, "
              f"max {max(slices[name]):.2f})")
        for comm, cpu in sorted(totals[name].items(), key=lambda kv: -kv[1]):
            print(f"      {comm:16s} {cpu:7.2f} s")
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", nargs="?")
    parser.add_argument("floor", nargs="?")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--slice", type=float, default=10.0)
    parser.add_argument("--warmup", type=float, default=8.0)
    parser.add_argument("--dist", help="the built front end (default: dist beside the program's src folder)")
    parser.add_argument("--json")
    parser.add_argument("--seed", metavar="DATA_HOME", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.seed:
        return run_seed(args.seed)
    if not (args.program and args.floor):
        parser.error("PROGRAM and FLOOR are needed")

    dist = Path(args.dist) if args.dist else Path(args.program).resolve().parent.parent / "dist"
    load_before = os.getloadavg()
    with Desktop(tray=True) as dp, Desktop(tray=True) as dt, Desktop(tray=True) as do, Desktop(tray=True) as df:
        program, seeded = start_program(dp, args.program)
        ticking = start_floor(dt, args.floor, "--ticking")
        page = hud_page_without_script(dist, Path(do.env["TMPDIR"]) / "ops-hud.html")
        overlay = start_floor(do, args.floor, "--overlay", "--hud-page", str(page))
        floor = start_floor(df, args.floor)
        time.sleep(args.warmup)
        wall, slices, totals = measure({"program": program.pid, "ticking": ticking.pid, "overlay": overlay.pid,
                                        "floor": floor.pid}, args.seconds, args.slice)
    load_after = os.getloadavg()

    print(f"CPU of the whole tree over {wall:.0f} s in {len(slices['program'])} slices "
          f"(clock ticks of {1000 / CLK_TCK:.0f} ms); load average {load_before[0]:.1f} before, "
          f"{load_after[0]:.1f} after, {os.cpu_count()} cores; timers seeded: {'yes' if seeded else 'NO'}")
    results = report(wall, slices, totals)
    if args.json:
        Path(args.json).write_text(json.dumps({"seconds": round(wall, 3), "load": [load_before, load_after],
                                               "seeded": seeded, "results": results}, indent=2) + "\n")


if __name__ == "__main__":
    main()
