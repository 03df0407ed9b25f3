#!/usr/bin/python3
"""The desktop backend of the web-view layer under Xvfb, through layer_probe: page
calls and events, the grant, local storage across windows and restarts, close
requests, window options and operations, the system DPI, click-through, the URL
opener, the tray and the start failures.

usage: layer_test.py PROBE CASE"""
import contextlib
import json
import os
import queue
import secrets
import signal
import stat
import subprocess
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop, limit  # noqa: E402
from pixels import Picture  # noqa: E402
import secret_service  # noqa: E402

PROBE_ID = "org.example.layer-probe"
HERE = os.path.dirname(os.path.abspath(__file__))


@contextlib.contextmanager
def desktop(**options):
    """A started Desktop whose display is ours alone. On a machine where other
    suites start and kill X servers at the same time, a display now and then does
    not come up or turns out to be another suite's;
    the start is then tried again, and what a failed start left running is stopped
    here, since the block never begins."""
    for attempt in range(3):
        d = Desktop(**options)
        try:
            d.__enter__()
            if own_display(d):
                break
        except AssertionError:
            pass
        d.__exit__(None, None, None)
        if attempt == 2:
            raise AssertionError("no private desktop could be started")
    try:
        yield d
    finally:
        d.__exit__(None, None, None)


def own_display(d):
    """True when the X server that answers on the desktop's display (clients try its
    abstract socket first) is the desktop's own Xvfb."""
    name = "@/tmp/.X11-unix/X" + d.env["DISPLAY"].lstrip(":")
    with open("/proc/net/unix") as f:
        inodes = {line.split()[6] for line in f if line.split()[-1] == name}
    xvfb = d.procs[0].pid
    sockets = {os.readlink(f"/proc/{xvfb}/fd/{fd}") for fd in os.listdir(f"/proc/{xvfb}/fd")}
    return any(f"socket:[{inode}]" in sockets for inode in inodes)


class Probe:
    """One run of the probe: its output lines as they come, orders on its input."""

    def __init__(self, d, program, scenario, value=None, env=None):
        argv = [program, scenario] + ([value] if value else [])
        self.proc = d.spawn(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, env=env or d.env)
        self.lines = queue.Queue()
        self.seen = []
        self.stderr = []
        self.reports = []
        threading.Thread(target=self._pump, args=(self.proc.stdout, self.lines.put), daemon=True).start()
        threading.Thread(target=self._pump, args=(self.proc.stderr, self.stderr.append), daemon=True).start()

    @staticmethod
    def _pump(stream, sink):
        for line in stream:
            sink(line.rstrip("\n"))

    def _next(self, end):
        try:
            line = self.lines.get(timeout=max(0.05, end - time.time()))
        except queue.Empty:
            return None
        self.seen.append(line)
        if line.startswith("REPORT "):
            self.reports.append(json.loads(line[len("REPORT "):]))
        return line

    def expect(self, prefix, timeout=20):
        """The rest of the first line from now on that starts with prefix."""
        end = time.time() + limit(timeout)
        while time.time() < end:
            line = self._next(end)
            if line is not None and line.startswith(prefix):
                return line[len(prefix):]
        raise AssertionError(f"no line {prefix!r} in time; seen: {self.seen[-30:]}; stderr: {self.stderr[-20:]}")

    def report(self, predicate, timeout=20):
        """The first report not taken yet that the predicate accepts."""
        end = time.time() + limit(timeout)
        while True:
            for r in self.reports:
                if predicate(r):
                    self.reports.remove(r)
                    return r
            if time.time() >= end:
                raise AssertionError(f"no such report; seen: {self.seen[-30:]}; stderr: {self.stderr[-20:]}")
            self._next(end)

    def order(self, text):
        """Sends an order and waits until the main thread has carried it out."""
        self.send(text)
        self.expect("DONE " + text)

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def info(self, label):
        self.send(f"info {label}")
        return json.loads(self.expect("INFO "))

    def screen(self):
        """The overlay placement's screen: the primary monitor and the system DPI."""
        self.send("screen")
        return json.loads(self.expect("SCREEN "))

    def wait(self, timeout=15):
        code = self.proc.wait(limit(timeout))
        end = time.time() + 2
        while self._next(end) is not None:
            pass
        return code


def data_of(kind, value=None):
    return lambda r: r["data"].get(kind) == value if value is not None else kind in r["data"]


def web_processes(pid):
    """The engine's web processes started by the process pid, at any depth."""
    parents = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat_line = f.read()
        except OSError:
            continue
        name = stat_line[stat_line.index("(") + 1:stat_line.rindex(")")]
        parents[int(entry)] = (int(stat_line[stat_line.rindex(")") + 2:].split()[1]), name)

    def descends(p):
        while p in parents and p > 1:
            p = parents[p][0]
            if p == pid:
                return True
        return False

    return [p for p, (_, name) in parents.items() if name.startswith("WebKitWebProces") and descends(p)]


def kill_web_processes(p):
    killed = web_processes(p.proc.pid)
    assert killed, "the window has a web process"
    for pid in killed:
        os.kill(pid, signal.SIGKILL)


def debug_log_lines(d, text):
    try:
        with open(os.path.join(d.env["TMPDIR"], "vdr-overlay-debug.log")) as f:
            return [line for line in f if text in line]
    except OSError:
        return []


def case_page_calls_and_events(program):
    with desktop(tray=False) as d:
        p = Probe(d, program, "bridge")
        assert p.expect("DUPLICATE ") == "a window with the label intruder already exists"
        p.expect("READY")
        calls = p.report(data_of("phase", "calls"), timeout=40)["data"]["results"]
        failed = [c for c in calls if not c["ok"]]
        assert not failed, json.dumps(failed, indent=1)
        assert len(calls) >= 25, calls
        nav = p.report(data_of("phase", "navigation"))["data"]
        for s in nav["stays"]:
            assert s["still"] == "vdr://app/bridge.html", nav
        # From the probe's input thread: posted to the main thread, delivered in order.
        payload = {"text": "</script><img src=x onerror=alert(1)>", "n": [1, 2]}
        p.order("emit * native " + json.dumps(payload))
        p.order("emit main native " + json.dumps({"second": True}))
        p.order("eval main __VDR__.invoke('report', { evaluated: document.title })")
        # The native side's own events name no sender.
        assert p.report(data_of("native"))["data"] == {"native": payload, "sender": None}
        assert p.report(data_of("native"))["data"] == {"native": {"second": True}, "sender": None}
        assert p.report(data_of("evaluated"))["data"]["evaluated"] == "bridge"
        p.send("exit 0")
        assert p.wait() == 0


def case_other_windows_and_origins_are_refused(program):
    with desktop(tray=False) as d:
        p = Probe(d, program, "bridge")
        url = p.expect("LOAD intruder finished vdr://app/done.html", timeout=40)
        r = json.loads(urllib.parse.unquote(url.split("?r=", 1)[1]))
        assert r["present"] is True, r
        assert r["invoke"] == {"error": "command echo not allowed for this window"}, r
        assert r["emit"] == {"error": "emit not allowed for this window"}, r
        assert r["version"] == {"error": "app not allowed for this window"}, r
        assert r["open"] == {"error": "openUrl not allowed for this window"}, r
        p.send("exit 0")
        assert p.wait() == 0


def case_scripts_held_for_a_loading_page_are_bounded(program):
    """Of 100 scripts evaluated before the page has loaded, the newest 64 run, in
    order; each one dropped is logged."""
    with desktop(tray=False) as d:
        p = Probe(d, program, "flood")
        p.expect("LOAD main finished")
        p.send("eval main __VDR__.invoke('report', { flood: window.__probeFlood || null })")
        assert p.report(data_of("flood"))["data"]["flood"] == list(range(36, 100))
        dropped = debug_log_lines(d, "page main still loading: oldest held script dropped")
        assert len(dropped) == 36, dropped
        p.send("exit 0")
        assert p.wait() == 0


def case_a_slowly_loading_page_gets_what_was_sent_meanwhile(program):
    """An event and a script sent while the page is still loading reach it once it
    has loaded, after its own scripts have run."""
    with desktop(tray=False) as d:
        p = Probe(d, program, "slow")
        p.report(data_of("slow", "loading"))
        # Both are carried out before the load ends, or the next expect fails.
        p.order("emit main native " + json.dumps({"n": 1}))
        p.order("eval main window.__slowEval = (window.__slowEval || 0) + 1;")
        p.expect("LOAD main finished")
        p.send("eval main __VDR__.invoke('report', { got: { events: window.__slowEvents || null, "
               "evaluated: window.__slowEval || 0 } })")
        assert p.report(data_of("got"))["data"]["got"] == {"events": [{"n": 1}], "evaluated": 1}
        p.send("exit 0")
        assert p.wait() == 0


NOTICE_RGB = (0x5a, 0x1e, 0x1e)  # the ground of the line a window shows while it waits


def shows_notice(d, title):
    wid = d.windows(title)[0]
    g = d.geometry(wid)
    x, y, w, h = (int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    picture = Picture(d.screen_shot(os.path.join(d.root, "notice.png"), x, y, w, h))
    return picture.at(12, 12) == NOTICE_RGB


def takes_pointer(d, title):
    """Whether the pointer over the middle of the window is in it, as a click there
    would be: a window that lets clicks through does not hold it."""
    wid = d.windows(title)[0]
    g = d.geometry(wid)
    x = int(g["Absolute upper-left X"]) + int(g["Width"]) // 2
    y = int(g["Absolute upper-left Y"]) + int(g["Height"]) // 2
    d.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    under = dict(f.split("=", 1) for f in d.run(["xdotool", "getmouselocation", "--shell"], check=True).split())
    tree = d.run(["xwininfo", "-children", "-id", wid], check=True)
    frame = next(line.split()[3] for line in tree.splitlines() if "Parent window id:" in line)
    return int(under["WINDOW"]) in (int(wid), int(frame, 16))


def case_a_page_whose_process_ends_is_loaded_again(program):
    """A window whose web process is killed loads its page again, and a script sent
    meanwhile waits for that page. Killed again soon after, it says so in its place
    and is loaded again after a pause (2 s here), which doubles when it ends again
    soon after that: the framed window (as the control panel) and the frameless one
    (as an overlay) alike, the frameless one letting the pointer through meanwhile."""
    with desktop(tray=False) as d:
        p = Probe(d, program, "crash")
        loaded = set()
        while loaded != {"main", "overlay"}:
            label, phase = p.expect("LOAD ").split()[:2]
            if phase == "finished":
                loaded.add(label)

        def answers(label):
            p.send(f"eval {label} __VDR__.invoke('report', {{ alive: document.title }})")
            assert p.report(lambda r: r["label"] == label and "alive" in r["data"])["data"]["alive"] == "plain"

        def logged(text, count=1):
            for label in ("main", "overlay"):
                d.wait_for(lambda: len(debug_log_lines(d, f"page {label}: its web process crashed{text}")) >= count,
                           what=f"{label}: {text!r} logged")

        kill_web_processes(p)
        logged("; loading it again")
        for label in ("main", "overlay"):
            answers(label)
        assert takes_pointer(d, "Overlay Probe")
        kill_web_processes(p)
        logged(" again soon after it was loaded again; loading it again in 2 seconds")
        d.wait_for(lambda: shows_notice(d, "Main Probe"), what="the main window to say why it waits")
        assert not takes_pointer(d, "Overlay Probe")
        for label in ("main", "overlay"):
            answers(label)
        assert len(debug_log_lines(d, "loading it again after the pause")) == 2
        kill_web_processes(p)
        logged(" again soon after it was loaded again; loading it again in 4 seconds")
        for label in ("main", "overlay"):
            answers(label)
        assert not shows_notice(d, "Main Probe")
        assert takes_pointer(d, "Overlay Probe")
        assert len(debug_log_lines(d, "crashed; loading it again")) == 2
        p.send("exit 0")
        assert p.wait() == 0


def case_storage_is_shared_and_survives_a_restart(program):
    value = "v-" + secrets.token_hex(8)
    with desktop(tray=False) as d:
        p = Probe(d, program, "storage-write", value)
        assert p.report(data_of("mode", "write"))["data"]["value"] == value
        second = p.report(data_of("mode", "read"))
        assert (second["label"], second["data"]["value"]) == ("second", value), second
        p.send("exit 0")  # at once: nothing waits for the storage to settle
        assert p.wait() == 0
        again = Probe(d, program, "storage-read")
        r = again.report(data_of("mode", "read"))
        assert r["data"]["value"] == value, r
        again.send("exit 0")
        assert again.wait() == 0
        webdata = os.path.join(d.home, ".local", "share", PROBE_ID, "webdata")
        assert os.path.isdir(webdata), webdata


SECRET_NAME = "probe.secretKey"


def keyring_lookup(env):
    return secret_service.keyring_lookup(env, PROBE_ID + ".Secret", SECRET_NAME)


def run_secrets(d, program, env, value):
    """Sets, reads and deletes one secret from the control panel's page; checks the
    refusals; returns the probe and the main window's report."""
    p = Probe(d, program, "secrets", env=env)
    p.report(data_of("mode", "ready"), timeout=40)
    p.send(f"eval main probeSecrets({json.dumps(value)})")
    main = p.report(data_of("mode", "main"))["data"]
    assert main["get"] == {"value": value}, main
    assert main["refused"] == {"error": "secret name must be 1 to 64 letters, digits, '.', '_' or '-'"}, main
    other = p.report(data_of("mode", "other"))
    assert other["label"] == "second", other
    refused = {"error": "secrets not allowed for this window"}
    assert other["data"] == {"mode": "other", "get": refused, "set": refused}, other
    return p, main


def case_secrets_live_in_the_keyring(program):
    value = "sk-" + secrets.token_hex(12)
    with desktop(tray=False) as d:
        env = secret_service.start_keyring(d)
        p, main = run_secrets(d, program, env, value)
        assert main["set"] == {"value": {"protected": True}}, main
        assert keyring_lookup(env) == "VALUE " + value
        assert secret_service.files_holding(d.root, value) == []
        p.send("eval main probeDelete()")
        gone = p.report(data_of("mode", "deleted"))["data"]
        assert gone == {"mode": "deleted", "deleted": {"value": None}, "get": {"value": None}}, gone
        assert keyring_lookup(env) == "NONE"
        p.send("exit 0")
        assert p.wait() == 0


def case_close_requests_and_exit(program):
    with desktop(tray=False) as d:
        p = Probe(d, program, "close")
        p.expect("READY")
        d.wait_for(lambda: d.windows("Keep Probe") and d.windows("Gone Probe"), what="both windows")
        d.run(["wmctrl", "-c", "Keep Probe"], check=True)
        p.expect("CLOSE keep kept")
        d.run(["wmctrl", "-c", "Gone Probe"], check=True)
        p.expect("CLOSE gone closing")
        d.wait_for(lambda: not d.windows("Gone Probe", visible=False), what="the closed window to go")
        assert p.info("gone") == {"found": False}
        keep = p.info("keep")
        assert keep["found"] and keep["visible"], keep
        assert sorted(keep["labels"]) == ["keep", "main"], keep
        p.order("close keep")  # from another thread: destroyed, no close request
        assert p.info("keep") == {"found": False}
        assert not d.windows("Keep Probe", visible=False)
        p.send("exit 7")
        assert p.expect("EXIT_REQUESTED ") == "7"
        p.expect("EXIT labels=")
        assert p.expect("LOOP_ENDED ") == "7 post=refused"
        assert p.wait() == 7
        assert not any(line == "CLOSE keep closing" for line in p.seen), p.seen
        order = [line.split()[0] for line in p.seen if line.startswith(("EXIT_REQUESTED", "EXIT ", "LOOP_ENDED"))]
        assert order == ["EXIT_REQUESTED", "EXIT", "LOOP_ENDED"], order


def xprop(d, wid, prop):
    return d.run(["xprop", "-id", wid, prop])


def case_window_options_and_operations(program):
    with desktop(tray=False) as d:
        p = Probe(d, program, "options")
        p.expect("READY")
        a = d.wait_for(lambda: d.windows("Options A"), what="window A")[0]
        d.wait_for(lambda: d.geometry(a).get("Width") == "321", what="A's size")
        g = d.geometry(a)
        assert (g["Width"], g["Height"]) == ("321", "207"), g
        state = xprop(d, a, "_NET_WM_STATE")
        for flag in ("ABOVE", "SKIP_TASKBAR", "SKIP_PAGER"):
            assert "_NET_WM_STATE_" + flag in state, state
        hints = xprop(d, a, "WM_HINTS")
        assert "input or input focus: False" in hints, hints
        sizes = xprop(d, a, "WM_NORMAL_HINTS")
        assert "minimum size: 321 by 207" in sizes and "maximum size: 321 by 207" in sizes, sizes
        assert "Icon (32 x 32)" in xprop(d, a, "_NET_WM_ICON"), "no window icon"
        info = p.info("opt-a")
        assert info["handle"] == int(a) and info["title"] == "Options A" and info["visible"] is True, info
        assert info["url"] == "vdr://app/plain.html", info

        b = d.windows("Options B", visible=False)
        assert len(b) == 1 and d.geometry(b[0])["Map State"] == "IsUnMapped"
        assert p.info("opt-b")["visible"] is False
        p.order("show opt-b")
        d.wait_for(lambda: d.windows("Options B"), what="B to show")
        assert p.info("opt-b")["visible"] is True
        p.order("hide opt-b")
        d.wait_for(lambda: not d.windows("Options B"), what="B to hide")

        c = d.wait_for(lambda: d.windows("Options C"), what="window C")[0]
        assert "Depth: 32" in d.run(["xwininfo", "-id", c]), "C has no RGBA visual"
        d.wait_for(lambda: (d.geometry(c)["Absolute upper-left X"], d.geometry(c)["Absolute upper-left Y"]) ==
                   ("600", "400"), what="C at its position")
        p.order("size opt-c 250 150")
        d.wait_for(lambda: (d.geometry(c)["Width"], d.geometry(c)["Height"]) == ("250", "150"), what="C resized")
        p.order("move opt-c 100 120")
        d.wait_for(lambda: (d.geometry(c)["Absolute upper-left X"], d.geometry(c)["Absolute upper-left Y"]) ==
                   ("100", "120"), what="C moved")
        assert "_NET_WM_STATE_ABOVE" not in xprop(d, c, "_NET_WM_STATE")
        p.order("top opt-c 1")
        d.wait_for(lambda: "_NET_WM_STATE_ABOVE" in xprop(d, c, "_NET_WM_STATE"), what="C on top")
        p.order("min opt-c")
        d.wait_for(lambda: "_NET_WM_STATE_HIDDEN" in xprop(d, c, "_NET_WM_STATE"), what="C minimised")
        p.order("unmin opt-c")
        d.wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in xprop(d, c, "_NET_WM_STATE"), what="C restored")
        p.order("focus opt-c")
        d.wait_for(lambda: d.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]).strip().endswith(hex(int(c))),
                   what="C focused")
        p.send("exit 0")
        assert p.wait() == 0


# kind, message, offered text, the user's keys, what the page gets
DIALOGS = [
    ("prompt", "Layout name", "Default", ["Return"], "Default"),
    ("prompt", "Layout name", "Default", ["ctrl+a", "type:Mine 2", "Return"], "Mine 2"),
    ("prompt", "<b>Layout</b> name", "", ["type:kept?", "Escape"], None),
    ("confirm", "Remove the layout?", None, ["Return"], True),
    ("confirm", "Remove the layout?", None, ["Escape"], False),
    ("alert", "Saved.", None, ["Return"], None),
]


def stacking(d):
    """The client windows from the bottom of the stack to its top."""
    return [int(w, 16) for w in d.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).split("#", 1)[1]
            .replace(",", " ").split()]


def case_page_dialogs_are_the_programs_own(program):
    """A page's prompt, confirm and alert show as dialogs titled with the program's
    name, over the always-on-top window that asked, and the page gets the answer."""
    with desktop(tray=False) as d:
        p = Probe(d, program, "dialogs")
        p.report(data_of("mode", "ready"), timeout=40)
        main = d.wait_for(lambda: d.windows("Main Probe"), what="the main window")[0]
        for kind, message, offered, keys, answer in DIALOGS:
            p.send(f"eval main probeDialog({json.dumps(kind)}, {json.dumps(message)}, {json.dumps(offered)})")
            (dialog,) = d.wait_for(lambda: d.windows("Layer Probe"), what=f"the {kind} dialog")
            assert hex(int(main)) in xprop(d, dialog, "WM_TRANSIENT_FOR"), kind
            d.wait_for(lambda: "_NET_WM_STATE_ABOVE" in xprop(d, dialog, "_NET_WM_STATE"), what="the dialog kept above")
            d.wait_for(lambda: stacking(d)[-1] == int(dialog), what="the dialog above the window that asked")
            d.run(["xdotool", "windowactivate", "--sync", dialog], check=True)
            for key in keys:
                if key.startswith("type:"):
                    d.run(["xdotool", "type", "--delay", "20", key[len("type:"):]], check=True)
                else:
                    d.run(["xdotool", "key", key], check=True)
            got = p.report(data_of("dialog", kind))["data"]
            assert got["answer"] == answer, (kind, keys, got)
            d.wait_for(lambda: not d.windows("Layer Probe", visible=False), what="the dialog to go")
        p.send("exit 0")
        assert p.wait() == 0


def case_scaled_display(program):
    """GDK_SCALE=2: sizes stay logical, positions and monitors are physical."""
    with desktop(tray=False) as d:
        p = Probe(d, program, "options", env=dict(d.env, GDK_SCALE="2"))
        p.expect("READY")
        a = d.wait_for(lambda: d.windows("Options A"), what="window A")[0]
        d.wait_for(lambda: (d.geometry(a)["Width"], d.geometry(a)["Height"]) == ("642", "414"), what="A at twice its size")
        info = p.info("opt-c")
        assert info["monitor"] == {"x": 0, "y": 0, "width": 1920, "height": 1080, "scale": 2.0}, info
        assert info["appPrimary"] == info["monitor"], info
        # The placement counts the same two physical pixels to a logical one.
        assert p.screen() == {"x": 0, "y": 0, "width": 1920, "height": 1080, "dpi": 192}, p.screen()
        assert screen_pixels(p, "opt-c") == [2, 2]
        c = d.wait_for(lambda: d.windows("Options C"), what="window C")[0]
        p.order("size opt-c 250 150")
        d.wait_for(lambda: (d.geometry(c)["Width"], d.geometry(c)["Height"]) == ("500", "300"), what="C resized")
        p.order("move opt-c 100 120")
        d.wait_for(lambda: (d.geometry(c)["Absolute upper-left X"], d.geometry(c)["Absolute upper-left Y"]) ==
                   ("100", "120"), what="C moved")
        p.send("exit 0")
        assert p.wait() == 0


def page_size(p, label):
    p.send(f"eval {label} __VDR__.invoke('report', {{ inner: [innerWidth, innerHeight] }})")
    return p.report(data_of("inner"))["data"]["inner"]


def screen_pixels(p, label):
    p.send(f"eval {label} __VDR__.invoke('report', {{ screen: [__VDR__.screenPixelRatio, devicePixelRatio] }})")
    return p.report(data_of("screen"))["data"]["screen"]


def case_system_dpi(program):
    """Xft.dpi sets how many physical pixels a logical one takes: a 600 x 740 window
    at (40, 0) takes them times the DPI factor, its page still lays out 600 x 740
    CSS pixels and is told the factor as its screen pixels per CSS pixel (its
    devicePixelRatio stays 1), moves stay physical. At Xft.dpi 0 (no DPI) the
    factor is 1."""
    rows = [("144", 1.5, ("60", "0", "900", "1110")), ("0", 1.0, ("40", "0", "600", "740"))]
    for dpi, factor, (x, y, width, height) in rows:
        # What the overlay placement reads: the same factor, as a DPI.
        want_screen = {"x": 0, "y": 0, "width": 1920, "height": 1080, "dpi": round(96 * factor)}
        with desktop(tray=False) as d:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", env=d.env, text=True, check=True,
                           timeout=10)
            p = Probe(d, program, "dpi")
            p.expect("READY")
            w = d.wait_for(lambda: d.windows("DPI Probe"), what="the window")[0]

            def where():
                g = d.geometry(w)
                return tuple(g.get(k) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

            d.wait_for(lambda: where() == (x, y, width, height), what=f"{dpi}: the window at its place: {where()}")
            sizes = xprop(d, w, "WM_NORMAL_HINTS")
            for bound in ("minimum", "maximum"):
                assert f"{bound} size: {width} by {height}" in sizes, (dpi, sizes)
            assert page_size(p, "dpi") == [600, 740], dpi
            assert screen_pixels(p, "dpi") == [factor, 1], dpi
            monitor = p.info("dpi")["monitor"]
            assert monitor == {"x": 0, "y": 0, "width": 1920, "height": 1080, "scale": factor}, (dpi, monitor)
            assert p.screen() == want_screen, (dpi, p.screen())
            p.order("size dpi 400 300")
            resized = (str(round(400 * factor)), str(round(300 * factor)))
            d.wait_for(lambda: where()[2:] == resized, what=f"{dpi}: the window resized: {where()}")
            d.wait_for(lambda: page_size(p, "dpi") == [400, 300], what=f"{dpi}: the page resized")
            p.order("move dpi 300 30")
            d.wait_for(lambda: where()[:2] == ("300", "30"), what=f"{dpi}: the window moved: {where()}")
            p.send("exit 0")
            assert p.wait() == 0


def case_click_through(program):
    with desktop(tray=False) as d:
        p = Probe(d, program, "clickthrough")
        p.report(data_of("ready", "under"))
        p.report(data_of("ready", "over"))
        d.wait_for(lambda: d.windows("Click under") and d.windows("Click over"), what="both windows")
        time.sleep(0.3)

        def click_lands_on():
            d.run(["xdotool", "mousemove", "200", "150", "click", "1"], check=True)
            return p.report(data_of("click"))["data"]["click"]

        assert click_lands_on() == "over"
        p.order("ignore over 1")
        assert click_lands_on() == "under"
        p.order("ignore over 0")
        assert click_lands_on() == "over"
        # Made click-through while hidden: the window manager's new frame around it
        # lets the clicks through too.
        p.order("hide over")
        d.wait_for(lambda: not d.windows("Click over"), what="over hidden")
        p.order("ignore over 1")
        p.order("show over")
        d.wait_for(lambda: d.windows("Click over"), what="over shown again")
        time.sleep(0.3)
        assert click_lands_on() == "under"
        p.send("exit 0")
        assert p.wait() == 0


def install_opener(d):
    """A default handler for web, mail and phone addresses that writes them to a file."""
    log = os.path.join(d.root, "opened.txt")
    script = os.path.join(d.root, "record-url")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{log}'\n")
    os.chmod(script, 0o755)
    apps = os.path.join(d.home, ".local", "share", "applications")
    os.makedirs(apps, exist_ok=True)
    schemes = ["http", "https", "mailto", "tel"]
    with open(os.path.join(apps, "probe-opener.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Probe Opener\nNoDisplay=true\n"
                f"Exec={script} %u\nMimeType=" + "".join(f"x-scheme-handler/{s};" for s in schemes) + "\n")
    config = os.path.join(d.home, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" + "".join(f"x-scheme-handler/{s}=probe-opener.desktop\n" for s in schemes))
    return log


def opened(log):
    try:
        with open(log) as f:
            return sorted(line.strip() for line in f if line.strip())
    except FileNotFoundError:
        return []


def case_links_go_to_the_opener(program):
    with desktop(tray=False) as d:
        log = install_opener(d)
        p = Probe(d, program, "links")
        p.report(data_of("ready", True))
        d.wait_for(lambda: d.windows("Main Probe"), what="the links window")
        time.sleep(0.3)
        rows = {"blank": 0, "ctrl": 1, "ftp": 2, "cancelled": 3, "mail": 4, "plain": 5, "inner": 6}
        prevented = {}
        for link, row in rows.items():
            move = ["xdotool", "mousemove", "200", str(25 + 50 * row)]
            click = ["keydown", "ctrl", "click", "1", "keyup", "ctrl"] if link == "ctrl" else ["click", "1"]
            d.run(move + click, check=True)
            r = p.report(data_of("clicked", link))["data"]
            prevented[link] = r["prevented"]
            assert r["still"] == "vdr://app/links.html", r
        assert prevented == {"blank": True, "ctrl": True, "ftp": False, "cancelled": True, "mail": True,
                             "plain": False, "inner": True}, prevented
        want = sorted(["https://example.test/blank", "https://example.test/ctrl", "mailto:someone@example.test",
                       "https://example.test/plain", "https://example.test/inner"])
        d.wait_for(lambda: opened(log) == want, what="the opened addresses")
        time.sleep(0.5)
        assert opened(log) == want, opened(log)
        assert p.info("main")["url"] == "vdr://app/links.html"
        p.send("exit 0")
        assert p.wait() == 0


def drag_onto(d, uri, x, y, over=None):
    """Drags the address from a drag source window to (x, y) with the mouse. `over`,
    if given, is waited for with the pointer there and the button still down: the
    web view tells its page of a drag only once it has fetched the drag's data, and
    a drop before that (a busy machine) ends the drag unseen. A page that takes no
    drops says nothing to wait for: there the button goes up after a pause."""
    source = d.spawn(["/usr/bin/python3", os.path.join(HERE, "drag_source.py"), uri], stdout=subprocess.PIPE,
                     text=True)
    said = queue.Queue()
    threading.Thread(target=lambda: [said.put(line.strip()) for line in source.stdout], daemon=True).start()

    def hear(word, what):
        end = time.time() + limit(20)
        while time.time() < end:
            with contextlib.suppress(queue.Empty):
                if said.get(timeout=0.2) == word:
                    return
        raise AssertionError(f"the drag source never said {word}: {what}")

    hear("MAPPED", "its window did not map")
    d.wait_for(lambda: d.windows("Drag Source"), what="the drag source")
    d.run(["xdotool", "mousemove", "700", "100", "mousedown", "1"], check=True)
    # The toolkit starts a drag once the pointer has moved far enough with the button
    # down; on a slow machine that can take more than the first step.
    d.run(["xdotool", "mousemove", "690", "110"], check=True)
    d.run(["xdotool", "mousemove", "650", "130"], check=True)
    hear("BEGIN", "no drag began")
    for step_x, step_y in ((500, 140), (x + 100, y - 10), (x, y)):
        time.sleep(0.15)
        d.run(["xdotool", "mousemove", str(step_x), str(step_y)], check=True)
    if over:
        over()
    else:
        time.sleep(0.4)
    d.run(["xdotool", "mouseup", "1"], check=True)
    hear("END", "the drag did not end")
    source.kill()
    source.wait(limit(5))
    d.wait_for(lambda: not d.windows("Drag Source"), what="the drag source to go")


def case_drops_never_load_a_page(program):
    with desktop(tray=False) as d:
        log = install_opener(d)
        page = os.path.join(d.root, "dropped.html")
        with open(page, "w") as f:
            f.write("<title>dropped</title><p>dropped</p>")
        p = Probe(d, program, "drops")
        for label in ("main", "droplink", "nodrop"):
            p.report(data_of("ready", "?" + label))
        d.wait_for(lambda: d.windows("Main Probe") and d.windows("Drop nodrop"), what="the windows")
        for label, uri, y in (("main", "file://" + page, 150), ("droplink", "https://example.test/dropped", 500)):
            entered = []
            drag_onto(d, uri, 200, y, over=lambda: entered.append(p.report(data_of("drag", "dragenter"))))
            assert entered[0]["label"] == label  # the page saw it come
            assert p.info(label)["url"] == "vdr://app/drop.html?" + label
        drag_onto(d, "https://example.test/not-taken", 200, 850)
        assert p.info("nodrop")["url"] == "vdr://app/drop.html?nodrop"
        assert not [r for r in p.reports if "drag" in r["data"]], p.reports
        # The opener is a process of its own, started after the drop.
        d.wait_for(lambda: opened(log) == ["https://example.test/dropped"], what=f"the dropped link opened: {opened(log)}")
        p.send("exit 0")
        assert p.wait() == 0


def case_tray_menu(program):
    with desktop(tray=True) as d:
        p = Probe(d, program, "tray")
        assert p.expect("TRAY ") == "registered"
        menu = d.wait_for(lambda: d.tray_menu(), what="the tray menu")
        assert menu["title"] == "Layer Probe Tray", menu
        assert [label for _, label in menu["items"]] == ["Say Hello", "Disabled Item", "Quit"], menu
        folder = os.path.join(d.env["TMPDIR"], f"{PROBE_ID}-{os.getuid()}")
        icon = os.path.join(folder, f"tray-icon-{p.proc.pid}.png")
        assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700
        assert stat.S_IMODE(os.stat(icon).st_mode) == 0o600
        with open(icon, "rb") as f:
            assert f.read(8) == b"\x89PNG\r\n\x1a\n"
        d.tray_click("Say Hello")
        p.expect("MENU hello")
        d.tray_click("Quit")
        p.expect("MENU quit")
        assert p.wait() == 0
        assert not os.path.exists(icon), "the icon file outlived the program"
        assert not [line for line in p.stderr if "CRITICAL" in line], p.stderr
    # A host that starts after the program still gets the icon.
    with desktop(tray=False) as d:
        p = Probe(d, program, "tray")
        assert p.expect("TRAY ") == "registered"
        d.start_tray_host()
        menu = d.wait_for(lambda: d.tray_menu(), what="the tray menu of a late host")
        assert [label for _, label in menu["items"]] == ["Say Hello", "Disabled Item", "Quit"], menu
        p.send("exit 0")
        assert p.wait() == 0


def case_setup_failure_exits_101(program):
    with desktop(tray=False) as d:
        p = Probe(d, program, "setup-fail")
        assert p.wait() == 101
        lines = [line for line in p.stderr if "setup" in line]
        assert lines == ["error while running setup: probe setup refused"], p.stderr
        assert "READY" not in p.seen


def case_no_display(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    out = subprocess.run([program, "bridge"], env=env, capture_output=True, text=True, timeout=30)
    assert out.returncode == 3, (out.returncode, out.stderr)
    assert "build failed: cannot open display" in out.stderr, out.stderr


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]](sys.argv[1])
    print("1 passed, 0 failed")
