#!/usr/bin/python3
"""The real program under Xvfb: start, the control panel window, the tray (also
from a host that starts later), close-to-tray, Quit and the start failure
without a display.

usage: app_test.py PROGRAM CASE"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop, limit  # noqa: E402

TITLE = "Voidreach Divirura"


def start(d, program):
    p = d.spawn([program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wid = d.wait_for(lambda: d.windows(TITLE), what="the control panel window")[0]
    return p, wid


def case_starts_with_the_control_panel_and_tray(program):
    with Desktop() as d:
        p, wid = start(d, program)
        g = d.geometry(wid)
        assert (g["Width"], g["Height"]) == ("460", "1020"), g
        state = d.run(["xprop", "-id", wid, "_NET_WM_STATE"])
        assert "ABOVE" not in state and "SKIP_TASKBAR" not in state, state
        menu = d.wait_for(lambda: d.tray_menu(), what="the tray menu")
        assert menu["title"] == TITLE, menu
        labels = [label for _, label in menu["items"]]
        assert labels == ["Show Voidreach Divirura", "Quit"], labels
        d.tray_click("Quit")
        assert p.wait(limit(10)) == 0


def case_close_hides_and_show_brings_back(program):
    with Desktop() as d:
        p, wid = start(d, program)
        d.wait_for(lambda: d.tray_menu(), what="the tray menu")
        d.run(["wmctrl", "-c", TITLE], check=True)
        d.wait_for(lambda: not d.windows(TITLE), what="the control panel to hide")
        time.sleep(0.5)
        assert p.poll() is None, "the process ended on close"
        d.tray_click("Show Voidreach Divirura")
        d.wait_for(lambda: d.windows(TITLE), what="the control panel to come back")
        d.tray_click("Quit")
        assert p.wait(limit(10)) == 0


def case_without_a_tray_host_close_minimises(program):
    with Desktop(tray=False) as d:
        p, wid = start(d, program)
        d.run(["wmctrl", "-c", TITLE], check=True)
        d.wait_for(lambda: minimised(d, wid), what="the control panel to minimise")
        assert p.poll() is None
        p.terminate()
        p.wait(limit(10))


def minimised(d, wid):
    return "_NET_WM_STATE_HIDDEN" in d.run(["xprop", "-id", wid, "_NET_WM_STATE"])


def case_tray_host_started_later_gets_the_icon(program):
    with Desktop(tray=False) as d:
        p, wid = start(d, program)
        d.start_tray_host()
        d.wait_for(lambda: d.tray_menu(), what="the tray menu of a host started after the program")
        d.run(["wmctrl", "-c", TITLE], check=True)
        d.wait_for(lambda: not d.windows(TITLE), what="the control panel to hide")
        d.tray_click("Show Voidreach Divirura")
        d.wait_for(lambda: d.windows(TITLE), what="the control panel to come back")
        d.tray_click("Quit")
        assert p.wait(limit(10)) == 0


def case_without_our_icon_close_minimises(program):
    """A host is on the bus, but the icon could not be built (its image folder is
    not private) or the host has gone: closing must not hide the panel for good."""
    with Desktop() as d:
        os.mkdir(os.path.join(d.env["TMPDIR"], f"com.tenmark.voidreach-overlays-{os.getuid()}"), 0o755)
        p, wid = start(d, program)
        time.sleep(1.5)  # time for the host to answer, were the icon built
        d.run(["wmctrl", "-c", TITLE], check=True)
        d.wait_for(lambda: minimised(d, wid), what="the control panel to minimise")
        assert p.poll() is None
        p.terminate()
        p.wait(limit(10))
    with Desktop(tray=False) as d:
        p, wid = start(d, program)
        host = d.start_tray_host()
        d.wait_for(lambda: d.tray_menu(), what="the tray menu")
        host.kill()
        host.wait(5)
        time.sleep(1.0)
        d.run(["wmctrl", "-c", TITLE], check=True)
        d.wait_for(lambda: minimised(d, wid), what="the control panel to minimise")
        p.terminate()
        p.wait(limit(10))


def case_no_display_exits_101(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    out = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30)
    assert out.returncode == 101, (out.returncode, out.stderr)
    assert out.stderr.startswith("error while building Voidreach Divirura: "), out.stderr


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]](sys.argv[1])
    print("1 passed, 0 failed")
