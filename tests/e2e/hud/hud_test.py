#!/usr/bin/python3
"""The Ops HUD of the real program under Xvfb, forced on by VDR_FORCE_HUD=1: its
window, where it goes, its ready flag, click-through once locked, and Quit while
it is open; and every overlay at its largest size on a laptop's screen.

usage: hud_test.py PROGRAM X11_DRIVER CASE ARTIFACTS (the folder for kept screenshots)"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop  # noqa: E402
from hud import TITLE, flag_lines, painted, start_forced, tab_row  # noqa: E402
from minimap import TITLE as MAP_TITLE  # noqa: E402
from page_view import accessible_env, page_nodes  # noqa: E402
from pixels import Picture  # noqa: E402
from stored_prefs import change_prefs, prefs_stored  # noqa: E402
from tracked_cards import TRACKER_TITLE, seed_cards  # noqa: E402

CRAFTING_TITLE = "Crafting Recipes"
from x11_driver import Driver  # noqa: E402


def geometry(x, y, width, height):
    return {"Absolute upper-left X": str(x), "Absolute upper-left Y": str(y), "Width": str(width),
            "Height": str(height), "Map State": "IsViewable"}


# 600 x 740 at the right middle of a 1920 x 1080 screen at 96 DPI, margin 16.
GEOMETRY = geometry(1304, 170, 600, 740)
# At 144 DPI: 900 x 1110 physical pixels would be taller than the screen, so the
# window is cut to its 1080 rows, at the top; margin 24.
GEOMETRY_144_DPI = geometry(996, 0, 900, 1080)


def placed(d, wid, want=GEOMETRY):
    g = d.geometry(wid)
    return all(g.get(k) == v for k, v in want.items())


def case_forced_hud_is_shown_placed_and_ready(program, driver):
    with Desktop() as d:
        p, wid = start_forced(d, program)
        # The native placements follow within a quarter of a second of the show.
        d.wait_for(lambda: placed(d, wid), timeout=2.0, what=f"the HUD at its place: {d.geometry(wid)}")
        windows = d.windows(TITLE, visible=False)
        assert windows == [wid], f"more than one Ops HUD window: {windows}"
        state = d.run(["xprop", "-id", wid, "_NET_WM_STATE"])
        assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
        lines = d.wait_for(lambda: flag_lines(d), what="the ready flag")
        assert len(lines) == 5 and lines[4] == "", lines
        assert lines[:3] == ["ready=1", "href=vdr://app/ops-hud.html", "title=Ops HUD"], lines
        assert re.fullmatch(r"ts=[1-9][0-9]{12}", lines[3]), lines
        mode = os.stat(os.path.join(d.env["TMPDIR"], "vdr-ops-hud-ready.flag")).st_mode & 0o777
        assert mode == 0o600, oct(mode)
        # The page paints just after it reports ready; its picture is kept.
        os.makedirs(sys.argv[4], exist_ok=True)
        shot = os.path.join(sys.argv[4], "e2e_hud_forced_hud.png")
        d.wait_for(lambda: painted(d, wid, shot), what=f"the HUD page to paint ({shot})")
        # The forced status hides the MOX tab, and Guide moves into its place: the
        # row then shows the five other tabs and, right of them, the shell alone.
        d.wait_for(lambda: painted(d, wid, shot) and len(tab_row(Picture(shot))) == 5, timeout=5.0,
                   what=f"five tabs and nothing more in the tab row ({shot})")
        # Unlocked, the HUD takes the mouse over its whole window.
        x11 = Driver(d, driver)
        shape = x11("input_shape", int(wid))
        assert shape == [[0, 0, 600, 740]], shape
        d.quit_by_tray(p)


def case_forced_hud_at_144_dpi_takes_its_physical_size(program, driver):
    with Desktop() as d:
        subprocess.run(["xrdb", "-merge"], input="Xft.dpi: 144\n", env=d.env, text=True, check=True, timeout=10)
        p, wid = start_forced(d, program)
        d.wait_for(lambda: placed(d, wid, GEOMETRY_144_DPI), timeout=2.0,
                   what=f"the HUD at its place: {d.geometry(wid)}")
        sizes = d.run(["xprop", "-id", wid, "WM_NORMAL_HINTS"])
        assert "minimum size: 900 by 1080" in sizes and "maximum size: 900 by 1080" in sizes, sizes
        d.wait_for(lambda: flag_lines(d), what="the ready flag")
        # Shown at one pixel until its page has drawn, then over its whole window.
        x11 = Driver(d, driver)
        d.wait_for(lambda: x11("input_shape", int(wid)) == [[0, 0, 900, 1080]],
                   what="the HUD to take the mouse over its whole window")
        d.quit_by_tray(p)


def case_gdk_scale_2_alone_fits_the_hud_and_the_tracker_to_a_3840_by_2160_screen(program, driver):
    """GDK_SCALE=2 without Xft.dpi: the overlays are placed at the scale their
    windows take, so the HUD stays on the screen and the tracker's page keeps its
    340 x 560 CSS pixels."""
    with Desktop(screen="3840x2160") as d:
        seed_cards(d.home)
        p, wid = start_forced(d, program, accessible_env(dict(d.env, GDK_SCALE="2")))
        # 600 x 740 logical at the right middle: 1200 x 1480 physical, margin 32.
        d.wait_for(lambda: placed(d, wid, geometry(2608, 340, 1200, 1480)), timeout=3.0,
                   what=f"the HUD at its place: {d.geometry(wid)}")
        tracker = d.wait_for(lambda: d.windows(TRACKER_TITLE), timeout=15.0, what="the tracker window")[0]
        d.wait_for(lambda: placed(d, tracker, geometry(3128, 1008, 680, 1120)), timeout=3.0,
                   what=f"the tracker at the lower right: {d.geometry(tracker)}")
        page = d.wait_for(lambda: [(n.w, n.h) for n in page_nodes(d, TRACKER_TITLE) if n.role == "document web"],
                          what="the tracker's page on the accessibility bus")
        assert page == [(340, 560)], page
        d.quit_by_tray(p)


def every_overlay_fits_a_laptop_screen(program, xft_dpi):
    """The HUD, the tracker and the mini map at the largest size the settings
    offer, and the recipe window, on a 1366 x 768 screen: each window lies whole on
    the screen, whatever its size asks for."""
    with Desktop(screen="1366x768") as d:
        if xft_dpi:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {xft_dpi}\n", env=d.env, text=True, check=True,
                           timeout=10)
        # A first run stores the settings; the sizes are then chosen in them.
        p = d.spawn([program], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        d.wait_for(lambda: prefs_stored(d.home), what="the stored settings")
        d.quit_by_tray(p)
        change_prefs(d.home, enabled=True, scale=1.6, craftingTrackedScale=1.6, miniMapEnabled=True, miniMapScale=1.6)
        seed_cards(d.home)
        p = d.spawn([program], env=dict(d.env, VDR_FORCE_CRAFTING="1"), stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE, text=True)
        screen = (0, 0, 1366, 768)

        def rects():
            found = {}
            for title in (TITLE, TRACKER_TITLE, MAP_TITLE, CRAFTING_TITLE):
                ids = d.windows(title)
                g = d.geometry(ids[0]) if ids else {}
                if g.get("Map State") != "IsViewable":
                    return None
                found[title] = tuple(int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                                         "Height"))
            return found

        def inside(r):
            return r[0] >= screen[0] and r[1] >= screen[1] and r[0] + r[2] <= screen[2] and r[1] + r[3] <= screen[3]

        shown = d.wait_for(rects, timeout=30.0, what="the HUD, the tracker, the mini map and the recipe window")
        # The later placements settle each window; every one ends on the screen.
        found = d.wait_for(lambda: (lambda r: r and all(inside(v) for v in r.values()) and r)(rects()), timeout=5.0,
                           what=f"every overlay on the 1366 x 768 screen: {rects() or shown}")
        # The HUD asks for 960 x 1184 logical pixels: its rows are cut to the screen's.
        assert found[TITLE][3] == 768, found
        d.quit_by_tray(p)


def case_every_overlay_fits_a_1366_by_768_screen(program, driver):
    every_overlay_fits_a_laptop_screen(program, 0)


def case_every_overlay_fits_a_1366_by_768_screen_at_144_dpi(program, driver):
    every_overlay_fits_a_laptop_screen(program, 144)


def lock_button_point(d, wid):
    """The middle of the HUD's Lock button: the rightmost button of its header,
    found in a screenshot of the header band by its red border; None while the
    header is not painted yet."""
    g = d.geometry(wid)
    x0, y0 = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])
    band = subprocess.run(["import", "-window", "root", "-crop", f"600x80+{x0}+{y0}", "txt:-"], env=d.env,
                          capture_output=True, text=True, timeout=30).stdout
    red = []
    for line in band.splitlines():
        m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
        if m:
            x, y, r, gr, b = map(int, m.groups())
            if r > 100 and r > 1.8 * gr and r > 1.8 * b:
                red.append((x, y))
    if not red:
        return None
    right = max(x for x, _ in red)
    column = [(x, y) for x, y in red if right - x < 120]
    xs = [x for x, _ in column]
    ys = [y for _, y in column]
    return x0 + (min(xs) + max(xs)) // 2, y0 + (min(ys) + max(ys)) // 2


def case_locked_hud_lets_clicks_through(program, driver):
    with Desktop() as d:
        p, wid = start_forced(d, program)
        d.wait_for(lambda: placed(d, wid), timeout=2.0, what="the HUD at its place")
        d.wait_for(lambda: flag_lines(d), what="the HUD page to report ready")
        x, y = d.wait_for(lambda: lock_button_point(d, wid), what="a red-bordered button in the HUD's header")
        d.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
        x11 = Driver(d, driver)
        d.wait_for(lambda: x11("input_shape", int(wid)) == [], what="an empty input shape once locked")
        d.quit_by_tray(p)


def case_quit_with_the_hud_open_exits_0(program, driver):
    with Desktop() as d:
        p, wid = start_forced(d, program)
        d.wait_for(lambda: placed(d, wid), timeout=2.0, what="the HUD at its place")
        d.quit_by_tray(p)


if __name__ == "__main__":
    globals()["case_" + sys.argv[3]](sys.argv[1], sys.argv[2])
    print("1 passed, 0 failed")
