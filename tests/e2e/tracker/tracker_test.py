#!/usr/bin/python3
"""The tracker overlay of the real program under Xvfb: with the control panel's
default settings it shows the tracked cards at the lower right; a click on a
material ticks it off in the window, in the tracked-cards file and in the HUD's
crafting tab; with the control panel's tracker off, the start-up switch
VDR_FORCE_CRAFTING=1 opens it and the recipe window about 4.5 s after the start.

usage: tracker_test.py PROGRAM CASE ARTIFACTS (the folder for kept screenshots)"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop  # noqa: E402
from hud import TITLE as HUD_TITLE, flag_lines  # noqa: E402
from page_view import accessible_env, click, find, page_nodes  # noqa: E402
from panel import TITLE as PANEL  # noqa: E402
from pixels import Picture, near  # noqa: E402
from stored_prefs import change_prefs, prefs_stored  # noqa: E402
from tracked_cards import CARDS, TRACKER_TITLE as TITLE, cards_file, material_lines, seed_cards, stored_cards  # noqa: E402

# 340 x 560 at the lower right of a 1920 x 1080 screen at 96 DPI, margin 16.
GEOMETRY = {"Absolute upper-left X": "1564", "Absolute upper-left Y": "504", "Width": "340", "Height": "560",
            "Map State": "IsViewable"}
# The recipe window, 1280 x 900, centred on the same screen.
RECIPE_TITLE = "Crafting Recipes"
RECIPE_GEOMETRY = {"Absolute upper-left X": "320", "Absolute upper-left Y": "90", "Width": "1280", "Height": "900",
                   "Map State": "IsViewable"}
GREEN = (0x5d, 0xff, 0x9a)

def start(d, env=None):
    p = d.spawn([sys.argv[1]], env=env or d.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    d.wait_for(lambda: d.windows(PANEL) or p.poll() is not None, what="the control panel window")
    assert p.poll() is None, f"the program ended with {p.returncode}: {p.stderr.read()}"
    return p


def placed(d, wid, want=GEOMETRY):
    g = d.geometry(wid)
    return all(g.get(k) == v for k, v in want.items())


def screenshot(d, wid, name):
    path = os.path.join(sys.argv[3], name)
    os.makedirs(sys.argv[3], exist_ok=True)
    if subprocess.run(["import", "-silent", "-window", wid, "png:" + path], env=d.env, capture_output=True,
                      timeout=30).returncode != 0:
        return None
    return Picture(path)


def green_pixels(picture):
    """How many pixels show the green of the done marks and of "Ready to craft"."""
    if picture is None:
        return 0
    return sum(near(picture.at(x, y), GREEN, 30) for y in range(picture.height) for x in range(picture.width))


def tick_first_material(d, wid, name):
    """Clicks the first material line of the tracker; returns its screenshot from before."""
    pic = d.wait_for(lambda: (lambda s: s if s and len(material_lines(s)) >= 2 else None)(
        screenshot(d, wid, name)), what="the tracker's two material lines")
    first = material_lines(pic)[0]
    x, y = int(GEOMETRY["Absolute upper-left X"]) + first[0] + 2, int(GEOMETRY["Absolute upper-left Y"]) + first[1] + 4
    d.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
    return pic


def case_default_settings_show_the_tracker_and_a_tick_reaches_the_file():
    with Desktop() as d:
        seed_cards(d.home)
        p = start(d)
        wid = d.wait_for(lambda: d.windows(TITLE), timeout=15.0, what="the tracker window")[0]
        d.wait_for(lambda: placed(d, wid), timeout=3.0, what=f"the tracker at its place: {d.geometry(wid)}")
        assert d.windows(TITLE, visible=False) == [wid]
        state = d.run(["xprop", "-id", wid, "_NET_WM_STATE"])
        assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
        # The two materials' lines are drawn; one is ticked, so the card is not ready.
        pic = tick_first_material(d, wid, "e2e_tracker_default.png")
        # The page's own title never becomes the window's: the native helpers find it by
        # this one, also once the page has drawn.
        assert d.windows("Tracker Overlay", visible=False) == []
        before = green_pixels(pic)
        assert before > 0, "the ticked material's mark is green"
        saved = d.wait_for(lambda: (lambda c: c if c and all(m["done"] for m in c[0]["mats"]) else None)(
            stored_cards(d.home)), what=f"the tick in {cards_file(d.home)}")
        assert [m["name"] for m in saved[0]["mats"]] == ["Iron", "Tin"], saved
        assert saved[0]["trackId"] == CARDS[0]["trackId"] and saved[0]["qty"] == 2, saved
        # A second green mark and "Ready to craft" show.
        d.wait_for(lambda: green_pixels(screenshot(d, wid, "e2e_tracker_ticked.png")) > 2 * before,
                   what="more green once ticked")
        d.quit_by_tray(p)


def hud_ticks(d):
    """The tick boxes of the HUD's crafting tab, as ticked or not."""
    return [n.checked for n in page_nodes(d, HUD_TITLE) if n.role == "check box" and n.w > 0]


def case_a_tick_in_the_tracker_shows_in_the_hud_tab_and_the_file():
    with Desktop() as d:
        seed_cards(d.home)
        p = start(d, accessible_env(dict(d.env, VDR_FORCE_HUD="1")))
        tracker = d.wait_for(lambda: d.windows(TITLE), timeout=15.0, what="the tracker window")[0]
        d.wait_for(lambda: placed(d, tracker), timeout=3.0, what="the tracker at its place")
        hud = d.wait_for(lambda: d.windows(HUD_TITLE), timeout=10.0, what="the forced HUD")[0]
        d.wait_for(lambda: flag_lines(d), what="the HUD page to report ready")
        # The forced HUD sits over the tracker at the right; the test moves it left
        # once its own placements are done, so the click reaches the tracker.
        time.sleep(1.5)
        d.run(["xdotool", "windowmove", "--sync", hud, "16", "170"], check=True)
        g = d.geometry(hud)
        at = (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]))
        assert at == (16, 170), g
        tab = d.wait_for(lambda: [n for n in find(page_nodes(d, HUD_TITLE), "push button", "Crafting") if n.w > 0],
                         what="the HUD's crafting tab")[0]
        click(d, at, tab)
        d.wait_for(lambda: hud_ticks(d) == [False, True], what=f"the seeded ticks in the HUD: {hud_ticks(d)}")

        tick_first_material(d, tracker, "e2e_tracker_hud_before.png")
        d.wait_for(lambda: (lambda c: c and all(m["done"] for m in c[0]["mats"]))(stored_cards(d.home)),
                   what=f"the tick in {cards_file(d.home)}")
        d.wait_for(lambda: hud_ticks(d) == [True, True], what=f"the tick in the HUD: {hud_ticks(d)}")
        subprocess.run(["import", "-silent", "-window", hud, "png:" + os.path.join(sys.argv[3], "e2e_tracker_hud.png")],
                       env=d.env, capture_output=True, timeout=30)
        d.quit_by_tray(p)


def case_the_start_switch_opens_the_tracker_and_the_recipe_window_after_4_5_s():
    with Desktop() as d:
        seed_cards(d.home)
        # A first run stores the settings; the tracker is then switched off in them.
        p = start(d)
        d.wait_for(lambda: prefs_stored(d.home), what="the stored settings")
        d.quit_by_tray(p)
        change_prefs(d.home, craftingTrackedEnabled=False)

        started = time.time()
        p = start(d, dict(d.env, VDR_FORCE_CRAFTING="1"))
        wid = d.wait_for(lambda: d.windows(TITLE), timeout=15.0, what="the forced tracker window")[0]
        waited = time.time() - started
        assert waited > 4.0, f"the tracker showed {waited:.1f} s after the start, before the switch's delay"
        d.wait_for(lambda: placed(d, wid), timeout=3.0, what=f"the tracker at its place: {d.geometry(wid)}")
        recipes = d.wait_for(lambda: d.windows(RECIPE_TITLE), timeout=3.0, what="the forced recipe window")[0]
        d.wait_for(lambda: placed(d, recipes, RECIPE_GEOMETRY), timeout=3.0,
                   what=f"the recipe window centred: {d.geometry(recipes)}")
        assert "_NET_WM_STATE_ABOVE" in d.run(["xprop", "-id", recipes, "_NET_WM_STATE"])
        d.wait_for(lambda: (lambda s: s if s and len(material_lines(s)) >= 2 else None)(
            screenshot(d, wid, "e2e_tracker_forced.png")), what="the forced tracker's material lines")
        d.quit_by_tray(p)


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]]()
    print("1 passed, 0 failed")
