#!/usr/bin/python3
"""Runs that the session ends, not the tray's Quit: by SIGTERM (logout), by the
loss of the X server, by kill -9. What each saved outlives the next start on a
full disk, whose control panel says in one line that it could not read the
settings; a start with room again has them all. SIGTERM and the loss of the X
server also take a partial update download with them; SIGINT and SIGHUP end a run
by the same road as SIGTERM.

usage: session_end_test.py PROBE SCRIPTED_SERVER CASE"""
import contextlib
import glob
import json
import os
import signal
import sqlite3
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop, limit  # noqa: E402
import full_disk  # noqa: E402
import probe  # noqa: E402
from stored_prefs import APP_ID, prefs_in  # noqa: E402

PROBE, SERVER, CASE = sys.argv[1:4]
INSTALLER = "/downloads/voidreach-revuvovu/VoidreachSetup.exe"
# The first 64 KiB of the installer arrive, then the download hangs.
STALLED_DOWNLOAD = {"status": 200, "body": "x" * (1 << 20), "cutAfter": 1 << 16, "stallMs": 120000}
NOTICE = "document.getElementById('storageNotice').hidden ? null : document.getElementById('storageNotice').textContent"
FULL_DISK_NOTICE = "Settings could not be read: the disk is full. Changes made now may not be kept."


@contextlib.contextmanager
def service():
    with tempfile.TemporaryDirectory(prefix="vdr-session-end-") as folder:
        s = probe.Service(SERVER, folder, {INSTALLER: STALLED_DOWNLOAD})
        try:
            yield s
        finally:
            s.stop()


def choose(p, select, value):
    """Picks an option in one of the control panel's selects, as the user does."""
    p.ask("main", f"(() => {{ const s = document.getElementById('{select}'); s.value = '{value}';"
                  " s.dispatchEvent(new Event('change')); return s.value; })()")


def click(p, element):
    p.ask("main", f"(() => {{ document.getElementById('{element}').click(); return true; }})()")


def start_download(d, p, s):
    """An update download that has begun and hangs: its partial file is in the
    temporary folder."""
    p.send("eval main __VDR__.invoke('vdr_update_install', {url: 'https://" + s.host + INSTALLER + "', sha256: '"
           + "0" * 64 + "', fileName: 'VoidreachSetup.exe'})")
    d.wait_for(lambda: any(os.path.getsize(f) > 0 for f in partial_downloads(d)), timeout=30,
               what="the download to begin")


def end_by_signal(p, number):
    p.proc.send_signal(number)
    assert p.proc.wait(limit(20)) == 0, f"{signal.Signals(number).name} did not end the run by its exit road"


def partial_downloads(d):
    return glob.glob(os.path.join(d.env["TMPDIR"], "vdr-update-*", "*"))


def close_store(path):
    """Leaves the store as WebKit leaves it once it has closed it: without its log
    files. A web process ended with the program does not always get that far, and
    SQLite reads a store whose log files are still there without writing a byte, so
    a full disk would not keep the next start from reading it."""
    db = sqlite3.connect(path)
    try:
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    finally:
        db.close()
    assert not glob.glob(path + "-*"), glob.glob(path + "-*")


def case_what_a_run_saved_outlives_every_end_of_the_session():
    with full_disk.small_file_system() as mount, service() as s:
        home = os.path.join(mount, "home")
        webdata = os.path.join(home, ".local", "share", APP_ID, "webdata")
        store = os.path.join(webdata, "localstorage", "vdr_app_0.localstorage")
        copy = os.path.join(webdata, "localstorage-copy", "vdr_app_0.localstorage")

        def saved(path, key, value):
            return lambda: (prefs_in(path) or {}).get(key) == value

        def run(change, key, value, end):
            with Desktop(home=home) as d:
                p = probe.Program(d, PROBE, "--net-config", s.config)
                change(p)
                # WebKit has written the change: the session could end now.
                d.wait_for(saved(store, key, value), what=f"{key} to be stored")
                end(d, p)
            # Until the last web process has gone, a file it holds keeps its room.
            full_disk.wait_until_let_go(home)
            # What a start on a full disk would put back.
            assert saved(copy, key, value)(), prefs_in(copy)

        def by_sigterm(d, p):
            start_download(d, p, s)
            end_by_signal(p, signal.SIGTERM)
            assert not partial_downloads(d), partial_downloads(d)

        def by_losing_the_x_server(d, p):
            start_download(d, p, s)
            next(x for x in d.procs if x.args[0] == "Xvfb").kill()
            p.proc.wait(limit(20))
            assert not partial_downloads(d), partial_downloads(d)

        def by_kill_9(d, p):
            d.wait_for(saved(copy, "refineryMethod", "proxa"), timeout=30, what="the copy to follow the store")
            p.proc.kill()
            p.proc.wait(limit(20))

        run(lambda p: choose(p, "selAfkStyle", "subtle"), "afkStyle", "subtle", by_losing_the_x_server)
        run(lambda p: choose(p, "selRefinery", "proxa"), "refineryMethod", "proxa", by_kill_9)
        # Last, as at a logout: the next start finds the disk full.
        run(lambda p: click(p, "togCompact"), "compact", True, by_sigterm)

        close_store(store)
        with full_disk.filled(mount):
            with Desktop(home=home) as d:
                p = probe.Program(d, PROBE, "--net-config", s.config)
                p.await_value("main", NOTICE, FULL_DISK_NOTICE)
                end_by_signal(p, signal.SIGINT)
            full_disk.wait_until_let_go(home)

        with Desktop(home=home) as d:
            p = probe.Program(d, PROBE, "--net-config", s.config)
            prefs = json.loads(p.ask("main", "localStorage.getItem('vdr.overlay.prefs.v1')"))
            assert (prefs["compact"], prefs["afkStyle"], prefs["refineryMethod"]) == (True, "subtle", "proxa"), prefs
            assert p.ask("main", NOTICE) is None
            end_by_signal(p, signal.SIGHUP)


def item_in(path, key):
    """The value of the item that the storage file at path holds, or None."""
    try:
        with contextlib.closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True)) as db:
            row = db.execute("select value from ItemTable where key = ?", (key,)).fetchone()
    except sqlite3.Error:
        return None
    return None if row is None else row[0].decode("utf-16-le") if isinstance(row[0], bytes) else row[0]


def case_the_copy_at_the_end_holds_a_change_made_just_before():
    """The store takes a page's change a moment after the page made it; the copy
    taken at the end of the run holds it all the same, by SIGTERM and by the loss of
    the X server, however soon after the change the end comes."""
    def by_sigterm(d, p):
        end_by_signal(p, signal.SIGTERM)

    def by_losing_the_x_server(d, p):
        next(x for x in d.procs if x.args[0] == "Xvfb").kill()
        p.proc.wait(limit(20))

    rows = [(by_sigterm, 0.02), (by_sigterm, 0.1), (by_sigterm, 0.4), (by_losing_the_x_server, 0.02)]
    with service() as s, tempfile.TemporaryDirectory(prefix="vdr-session-end-home-") as home:
        copy = os.path.join(home, ".local", "share", APP_ID, "webdata", "localstorage-copy", "vdr_app_0.localstorage")
        for n, (end, delay) in enumerate(rows):
            value = f"change {n} by {end.__name__}, {delay} s before"
            with Desktop(home=home) as d:
                p = probe.Program(d, PROBE, "--net-config", s.config)
                p.ask("main", f"(localStorage.setItem('probe.lastChange', {json.dumps(value)}), true)")
                time.sleep(delay)
                end(d, p)
                with open(os.path.join(d.env["TMPDIR"], "vdr-overlay-debug.log")) as f:
                    said = [line for line in f if "local storage" in line]
            assert item_in(copy, "probe.lastChange") == value, (value, item_in(copy, "probe.lastChange"), said)


if __name__ == "__main__":
    globals()["case_" + CASE]()
    print("1 passed, 0 failed")
