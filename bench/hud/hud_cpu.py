#!/usr/bin/python3
"""CPU time of the Ops HUD page's web process over one measuring window, with every
timer running (the vault door synced, all seventeen contested-zone timers counting
down), beside the same page with its 250 ms tick stopped (the floor).

Run it under an X server (bench/hud/run.sh starts Xvfb). It measures, in one run and
over the same window of time:
  - "hud": the built ops-hud.html in a WebKitGTK view of our own, 600 x 740 like the
    HUD window, with every timer running;
  - "floor": the same page and state, with the 250 ms tick left unstarted;
  - "program" (when the real program is found or named with --program): the HUD web
    process of the real program started with VDR_FORCE_HUD=1 on a fresh user folder
    whose page storage was seeded with the same running timers.
The timer is public: utime + stime of each WebKitWebProcess from /proc/<pid>/stat.

The views use their own web context on a local HTTP server over the built front end
($VDR_DIST_DIR, else <repo>/dist) and a stand-in page API that answers null (the hangar
command fails, so the page falls back to its cached cycle and the outside fetch fails).

usage: hud_cpu.py [--seconds 60] [--warmup 8] [--program PATH] [--json FILE]
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
CLK_TCK = os.sysconf("SC_CLK_TCK")
APP_IDENTIFIER = "com.tenmark.voidreach-overlays"
HUD_SIZE = (600, 740)

PAGE_API = """
window.__VDR__ = {
  invoke: (cmd) => cmd === 'vdr_hangar_zorvel_config' ? Promise.reject('offline') : Promise.resolve(null),
  event: {
    listen: () => Promise.resolve(() => {}),
    emit: () => Promise.resolve(null),
    emitTo: () => Promise.resolve(null),
  },
  app: { getVersion: () => Promise.resolve('1.3.2'), getName: () => Promise.resolve('Voidreach Divirura') },
  opener: { openUrl: () => Promise.resolve(null) },
};
"""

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

# The floor: the page exactly as built, but its 250 ms repaint tick never starts.
STOP_TICK = """
(() => {
  const realSetInterval = window.setInterval.bind(window);
  window.setInterval = (fn, ms, ...rest) => (ms === 250 ? 0 : realSetInterval(fn, ms, ...rest));
})();
"""


# ---- /proc ---------------------------------------------------------------------------

def proc_stat(pid):
    """(comm, ppid, cpu seconds, start ticks) of a process, or None when it is gone."""
    try:
        raw = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    comm = raw[raw.index("(") + 1 : raw.rindex(")")]
    fields = raw[raw.rindex(")") + 2 :].split()
    # fields[0] is field 3 (state): utime is field 14, stime 15, starttime 22.
    return comm, int(fields[1]), (int(fields[11]) + int(fields[12])) / CLK_TCK, int(fields[19])


def web_processes(root_pid):
    """WebKitWebProcess descendants of a process, oldest first."""
    children = {}
    stats = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        st = proc_stat(int(entry))
        if st:
            stats[int(entry)] = st
            children.setdefault(st[1], []).append(int(entry))
    found = []
    todo = [root_pid]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            todo.append(child)
            if stats[child][0].startswith("WebKitWebProces"):
                found.append(child)
    return sorted(found, key=lambda p: stats[p][3])


def wait_for(check, what, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.25)
    raise SystemExit(f"hud_cpu: timed out waiting for {what}")


# ---- the WebKitGTK views (child processes) ---------------------------------------------

def gtk_imports():
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("WebKit2", "4.1")
    from gi.repository import Gio, GLib, Gtk, WebKit2

    return Gio, GLib, Gtk, WebKit2


STATE_PROBE = "document.querySelectorAll('.timer-card.running').length + ' timers running, vault ' + document.getElementById('ruinBadge').textContent"


def run_view(mode, url, state_file):
    """Shows the HUD page in a window of the HUD's size until terminated, and writes
    what the page shows a few seconds after loading to state_file."""
    _, GLib, Gtk, WebKit2 = gtk_imports()
    context = WebKit2.WebContext.new_ephemeral()
    manager = WebKit2.UserContentManager()
    scripts = [PAGE_API, SEED_STORAGE] + ([STOP_TICK] if mode == "floor" else [])
    for source in scripts:
        manager.add_script(WebKit2.UserScript.new(
            source, WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START, None, None))
    view = WebKit2.WebView(web_context=context, user_content_manager=manager)
    window = Gtk.Window(title=f"Ops HUD bench ({mode})")
    window.set_default_size(*HUD_SIZE)
    window.add(view)
    window.show_all()
    view.load_uri(url)

    def write_state(_view, result):
        try:
            Path(state_file).write_text(view.evaluate_javascript_finish(result).to_string())
        except Exception as err:  # the bench reports what it could not read
            Path(state_file).write_text(f"unreadable: {err}")

    def probe():
        view.evaluate_javascript(STATE_PROBE, -1, None, None, None, write_state)
        return False

    GLib.timeout_add(3000, probe)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()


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


# ---- the measurement -----------------------------------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(dist):
    handler = functools.partial(QuietHandler, directory=str(dist))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def find_program(given):
    if given:
        return Path(given)
    for candidate in (os.environ.get("VDR_PROGRAM"), REPO / "build" / "src" / "voidreach-divirura"):
        if candidate and Path(candidate).is_file() and os.access(candidate, os.X_OK):
            return Path(candidate)
    return None


def seeded_file(path):
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
            return db.execute("select count(*) from ItemTable where key = 'vdr.czTools.v1'").fetchone()[0] > 0
    except sqlite3.Error:
        return False


def start_program(program, workdir):
    home = workdir / "home"
    data = workdir / "data"
    tmp = workdir / "tmp"
    for d in (home, data, tmp):
        d.mkdir(parents=True, exist_ok=True)
    env = dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(data), TMPDIR=str(tmp), VDR_FORCE_HUD="1")
    env.pop("LOCALAPPDATA", None)
    subprocess.run([sys.executable, __file__, "--seed", str(data)], env=env, check=True, timeout=60)
    seeded = any(seeded_file(p) for p in (data / APP_IDENTIFIER).rglob("*.localstorage"))
    proc = subprocess.Popen([str(program)], env=env, stdout=subprocess.DEVNULL, stderr=open(workdir / "program.log", "wb"))
    flag = tmp / "vdr-ops-hud-ready.flag"
    wait_for(lambda: flag.exists() or proc.poll() is not None, "the HUD's ready flag", timeout=90)
    if proc.poll() is not None:
        # The work folder goes when the bench ends: show the program's last words here.
        log = (workdir / "program.log").read_text(errors="replace")[-2000:]
        raise SystemExit(f"hud_cpu: the program ended with {proc.returncode}:\n{log}")
    procs = wait_for(lambda: (lambda w: w if len(w) >= 2 else None)(web_processes(proc.pid)), "the HUD's web process")
    # The control panel's view is built first, the HUD's next.
    return proc, procs[1], seeded


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--warmup", type=float, default=8.0)
    parser.add_argument("--program")
    parser.add_argument("--no-program", action="store_true")
    parser.add_argument("--json")
    parser.add_argument("--view", nargs=3, metavar=("MODE", "URL", "STATE"), help=argparse.SUPPRESS)
    parser.add_argument("--seed", metavar="DATA_HOME", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.view:
        return run_view(*args.view)
    if args.seed:
        return run_seed(args.seed)
    if not os.environ.get("DISPLAY"):
        raise SystemExit("hud_cpu: needs an X display (use bench/hud/run.sh)")

    dist = Path(os.environ.get("VDR_DIST_DIR") or REPO / "dist")
    if not (dist / "ops-hud.html").is_file():
        raise SystemExit(f"hud_cpu: no built ops-hud.html in {dist}: run npm run build in web/")
    server = serve(dist)
    url = f"http://127.0.0.1:{server.server_address[1]}/ops-hud.html"

    children = []
    targets = {}
    notes = {}
    workdir = Path(tempfile.mkdtemp(prefix="vdr-hud-bench-"))
    try:
        for mode in ("hud", "floor"):
            child = subprocess.Popen([sys.executable, __file__, "--view", mode, url, str(workdir / f"{mode}.state")])
            children.append(child)
            targets[mode] = wait_for(lambda c=child: (web_processes(c.pid) or [None])[0], f"the {mode} view's web process")
        program = None if args.no_program else find_program(args.program)
        if program:
            proc, pid, seeded = start_program(program, workdir)
            children.append(proc)
            targets["program"] = pid
            notes["program"] = f"{program}; timers seeded: {'yes' if seeded else 'no (storage not found on disk)'}"
        else:
            notes["program"] = "not measured: the real program was not found (build it, or pass --program)"

        time.sleep(args.warmup)
        start = {name: proc_stat(pid)[2] for name, pid in targets.items()}
        t0 = time.monotonic()
        time.sleep(args.seconds)
        wall = time.monotonic() - t0
        for mode in ("hud", "floor"):
            state = workdir / f"{mode}.state"
            notes[mode] = state.read_text() if state.exists() else "page state not read"
        results = {}
        for name, pid in targets.items():
            st = proc_stat(pid)
            if st is None:
                raise SystemExit(f"hud_cpu: the {name} web process ended during the measurement")
            used = st[2] - start[name]
            results[name] = {"pid": pid, "cpu_s": round(used, 3), "cpu_pct": round(100 * used / wall, 3)}
    finally:
        for child in children:
            if child.poll() is None:
                child.terminate()
        for child in children:
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
        server.shutdown()
        shutil.rmtree(workdir, ignore_errors=True)

    print(f"Ops HUD web process CPU over {wall:.1f} s (clock ticks of {1000 / CLK_TCK:.0f} ms):")
    for name in ("hud", "floor", "program"):
        if name in results:
            r = results[name]
            print(f"  {name:8s} {r['cpu_s']:8.2f} s  {r['cpu_pct']:6.2f} %   (pid {r['pid']})")
    if "hud" in results and "floor" in results:
        extra = results["hud"]["cpu_s"] - results["floor"]["cpu_s"]
        print(f"  tick cost (hud - floor): {extra:.2f} s, {100 * extra / wall:.2f} % of one core")
    for name, note in notes.items():
        print(f"  {name}: {note}")
    if args.json:
        Path(args.json).write_text(json.dumps({"seconds": round(wall, 3), "results": results, "notes": notes}, indent=2) + "\n")


if __name__ == "__main__":
    main()
