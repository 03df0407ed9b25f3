#!/usr/bin/python3
"""What the desktop measures share: the process tree of a program and its memory
and CPU from /proc, the paint probe, the program started with its page storage
seeded, and the summaries of paired samples.

Run as a program, it is one of the helper processes the functions below start:
  measuring.py --probe            the paint probe (PaintProbe)
  measuring.py --seed DATA_HOME [SCRIPT]   the seeding of the page storage (seed_page_storage)"""
import os
import sqlite3
import statistics
import subprocess
import sys
import time
from pathlib import Path

CLK_TCK = os.sysconf("SC_CLK_TCK")
APP_IDENTIFIER = "com.tenmark.voidreach-overlays"


# ---- the process tree ------------------------------------------------------------------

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


def pss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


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


# ---- summaries -------------------------------------------------------------------------

def print_ratios(slices, pairs):
    """Prints and returns, for each (side, floor) pair of trees measured over the same
    slices, the side's CPU over the floor's: over the whole run, and slice by slice
    (median, min, max). A slice in which the floor used no clock tick has no ratio and
    is counted apart."""
    out = {}
    for side, floor in pairs:
        a, b = slices[side], slices[floor]
        whole = sum(a) / sum(b) if sum(b) > 0 else float("inf")
        per = [x / y for x, y in zip(a, b) if y > 0]
        entry = {"whole": round(whole, 3), "slices_without_floor": len(a) - len(per),
                 "above_floor_pct": round((sum(a) - sum(b)) / len(a), 3)}
        if per:
            entry.update({k: round(v, 3) for k, v in spread(per).items()})
        out[f"{side}/{floor}"] = entry
        line = f"  {side}/{floor}: {whole:.2f}x over the run ({entry['above_floor_pct']:+.2f} % of a core)"
        if per:
            line += f"; by slice median {entry['median']:.2f}x, min {entry['min']:.2f}, max {entry['max']:.2f}"
        if entry["slices_without_floor"]:
            line += f" ({entry['slices_without_floor']} slices without a tick of {floor})"
        print(line)
    return out


def spread(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values)}


def pair_ratios(sides, against):
    """The spread of one side's samples over another's, pair by pair: the i-th
    sample of each side was taken beside the i-th of the other, under the same load
    and the same other programs, so a pair's ratio holds while both sides' figures
    move together from pair to pair."""
    if len(sides) != len(against):
        raise ValueError(f"{len(sides)} samples against {len(against)}: not pairs")
    return spread([a / b for a, b in zip(sides, against)])


# ---- the paint probe -------------------------------------------------------------------

def serve_paint_probe():
    """The probe's own process: answers each window id on stdin with 1 when the
    window is not one flat colour, else 0. Its X connection dies with the desktop's
    server without taking the measure with it."""
    import gi

    gi.require_version("Gdk", "3.0")
    gi.require_version("GdkX11", "3.0")
    from gi.repository import Gdk, GdkX11

    display = Gdk.Display.open(os.environ["DISPLAY"])
    print("ready", flush=True)
    for line in sys.stdin:
        window = GdkX11.X11Window.foreign_new_for_display(display, int(line))
        pixbuf = window and Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height())
        painted = False
        if pixbuf is not None:
            width, height, channels = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_n_channels()
            pixels, stride = pixbuf.get_pixels(), pixbuf.get_rowstride()
            flat = pixels[:channels] * width
            painted = any(pixels[r * stride : r * stride + width * channels] != flat for r in range(height))
        print(1 if painted else 0, flush=True)


class PaintProbe:
    """Grabs windows of one X display (one X GetImage each) in a helper process
    started before the timed start: no tool to start per poll."""

    def __init__(self, d):
        self.proc = d.spawn([sys.executable, os.path.abspath(__file__), "--probe"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            raise SystemExit("measure: the paint probe could not open the display")

    def painted(self, wid):
        self.proc.stdin.write(f"{wid}\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip() == "1"


def wait_painted(d, probe, title, start, timeout=60):
    """Seconds from start to the window being mapped, and to its first paint."""
    wid = d.wait_for(lambda: (d.windows(title) or [None])[0], timeout=timeout, what=title)
    mapped = time.monotonic() - start
    end = time.monotonic() + timeout
    while not probe.painted(wid):
        if time.monotonic() > end:
            raise AssertionError(f"{title} never painted")
        time.sleep(0.01)
    return mapped, time.monotonic() - start


# ---- the program with seeded page storage ----------------------------------------------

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


def run_seed(data_home, script=SEED_STORAGE):
    """Runs the script (by default: the running timers) in a page of the real
    program's own origin, on the program's own data folder, and then waits for the
    storage to reach the disk."""
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("WebKit2", "4.1")
    from gi.repository import Gio, GLib, Gtk, WebKit2

    web_data = Path(data_home) / APP_IDENTIFIER / "webdata"
    manager = WebKit2.WebsiteDataManager(base_data_directory=str(web_data), base_cache_directory=str(web_data / "cache"))
    context = WebKit2.WebContext(website_data_manager=manager)
    page = f"<!doctype html><title>seeding</title><script>{script}document.title = 'seeded';</script>".encode()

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


def seeded_file(path):
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
            return db.execute("select count(*) from ItemTable where key = 'vdr.czTools.v1'").fetchone()[0] > 0
    except sqlite3.Error:
        return False


def seed_page_storage(d, script=SEED_STORAGE):
    """Runs the script in a page of the program's origin on d's fresh home, before
    the program starts there; returns the program's data folder."""
    data = Path(d.home) / ".local" / "share"
    subprocess.run([sys.executable, os.path.abspath(__file__), "--seed", str(data), script], env=d.env,
                   check=True, timeout=90)
    return data


def start_seeded_program(d, program):
    """The real program with VDR_FORCE_HUD=1 on d's fresh home, its page storage
    seeded with seventeen running timers and a synced vault door, once its HUD is up;
    and whether the seed reached the storage."""
    data = seed_page_storage(d)
    seeded = any(seeded_file(p) for p in (data / APP_IDENTIFIER).rglob("*.localstorage"))
    proc = d.spawn([program], env=dict(d.env, VDR_FORCE_HUD="1"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    flag = Path(d.env["TMPDIR"]) / "vdr-ops-hud-ready.flag"
    d.wait_for(lambda: flag.exists() or proc.poll() is not None, timeout=90, what="the HUD's ready flag")
    if proc.poll() is not None:
        raise SystemExit(f"measure: the program ended with {proc.returncode}")
    return proc, seeded


def main(argv):
    if argv == ["--probe"]:
        return serve_paint_probe()
    if len(argv) in (2, 3) and argv[0] == "--seed":
        return run_seed(*argv[1:])
    raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
