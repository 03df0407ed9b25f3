#!/usr/bin/python3
"""How the overlays come up as players run the real program (WebKit's compositing
on) over a stand-in game that covers the screen in white: from the moment each
window is asked for, a burst of screenshots 100 ms apart must never show its
rectangle as an unpainted slab (solid black, or GTK's theme grey), with or
without a compositor; and under a compositor an overlay stays see-through when
the player's environment asks WebKit not to composite.

usage: first_show_test.py PROBE GAME_PROBE CASE ARTIFACTS (PROBE: the program with
page orders on standard input)"""
import contextlib
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import probe  # noqa: E402
import stand_in_game  # noqa: E402
from desktop import Desktop  # noqa: E402
from screen_burst import BLACK, THEME_GREY, Screen, burst  # noqa: E402

PROBE, GAME_PROBE, CASE, ARTIFACTS = sys.argv[1:5]
WHITE = (255, 255, 255)
PANEL = "Voidreach Divirura"
# A rectangle this much of one colour is an unpainted window, not a page.
SLAB = 0.9


def invoke(label, command, args):
    return f"eval {label} __VDR__.invoke({json.dumps(command)}, {json.dumps(args)})"


BAND = {"visible": True, "message": "PLAYER IS CURRENTLY AFK", "style": "banner"}
# Each overlay: its native title, the order that shows it, the order that hides it.
OVERLAYS = [
    ("Ops HUD", invoke("main", "vdr_overlay_publish", {"status": {"visible": True}}), None),
    ("Crafting Recipes", invoke("vdr-ops-hud", "vdr_crafting_open", {"status": {"visible": True}}),
     invoke("vdr-ops-crafting", "vdr_crafting_close", {})),
    ("AFK", invoke("main", "vdr_afk_banner_publish", {"status": BAND}),
     invoke("main", "vdr_afk_banner_publish", {"status": {"visible": False}})),
    ("MOX", invoke("main", "vdr_mox_toast_publish", {"status": {"visible": True, "message": "Deal accepted"}}),
     invoke("main", "vdr_mox_toast_publish", {"status": {"visible": False}})),
    ("Screen Layout", invoke("main", "vdr_layout_editor_open", {"payload": {
        "profileName": "Default", "slots": {},
        "enabled": {"hud": True, "crafting": True, "tracker": True, "minimap": False}}}),
     invoke("vdr-layout-editor", "vdr_layout_editor_close", {})),
]


def rect_of(d, title):
    """The window's rectangle on screen, or None while it is not mapped."""
    wids = d.windows(title)
    if len(wids) != 1:
        return None
    g = d.geometry(wids[0])
    if g.get("Map State") != "IsViewable":
        return None
    return tuple(int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def slab(frame):
    """The colour the frame is a slab of, or None."""
    for name, colour, tolerance in (("solid black", BLACK, 0), ("theme grey", THEME_GREY, 3)):
        if frame.share(colour, tolerance) >= SLAB:
            return name
    return None


def drawn(frame):
    return slab(frame) is None and frame.share(WHITE) < 0.98


def comes_up_drawn(d, screen, title):
    """The first frames of the window from now until its page has shown in three
    frames running: none may be a slab."""
    frames = burst(screen, lambda: rect_of(d, title), lambda fs: len(fs) >= 3 and all(map(drawn, fs[-3:])),
                   timeout=30, what=title)
    slabs = [(round(f.at - frames[0].at, 1), slab(f), f) for f in frames if slab(f)]
    print(f"{title}: {len(frames)} frames over {frames[-1].at - frames[0].at:.1f} s, {len(slabs)} unpainted",
          flush=True)
    for i, (_, _, f) in enumerate(slabs[:3]):
        f.save(os.path.join(ARTIFACTS, f"{title.replace(' ', '_')}_slab_{i}.png"))
    return [(at, what) for at, what, _ in slabs]


def start(d, env=None):
    game = stand_in_game.start(GAME_PROBE, d.root, d.env, options=("--fullscreen",))
    d.wait_for(game.window, what="the stand-in game's window")
    p = probe.Program(d, PROBE, env=env)
    # The panel's own start-up publish hides the HUD it has switched off; ours
    # must come after it, or that later hide wins over it.
    log = os.path.join(d.env["TMPDIR"], "vdr-overlay-debug.log")

    def panel_published():
        with contextlib.suppress(FileNotFoundError), open(log) as f:
            return "publish visible=" in f.read()
        return False

    d.wait_for(panel_published, what="the control panel's start-up publish")
    return game, p


def overlays_come_up_drawn_without_a_compositor():
    with Desktop(player_mode=True, compositor=None) as d:
        game, p = start(d)
        screen = Screen(d.env["DISPLAY"])
        failures = {}
        for title, show, hide in OVERLAYS:
            if show:
                p.send(show)
            failures[title] = comes_up_drawn(d, screen, title)
            if hide:
                p.send(hide)
                d.wait_for(lambda: rect_of(d, title) is None, what=f"{title} to be hidden")
        assert not any(failures.values()), f"unpainted first frames (seconds from the first): {failures}"
        assert p.exit() == 0
        game.proc.kill()


def overlays_stay_see_through_whatever_the_environment():
    with Desktop(player_mode=True, compositor="picom") as d:
        game, p = start(d, env=dict(d.env, WEBKIT_DISABLE_COMPOSITING_MODE="1"))
        screen = Screen(d.env["DISPLAY"])
        failures = {}
        for title, show, hide in OVERLAYS[:2]:
            p.send(show)
            failures[title] = comes_up_drawn(d, screen, title)
        p.send(OVERLAYS[1][2])
        d.wait_for(lambda: rect_of(d, "Crafting Recipes") is None, what="the recipe window to be hidden")

        # The subtle style covers the screen and draws only a small marker at its
        # top left: the game shows through everywhere else, as here, between the
        # control panel and the HUD.
        panel, hud = rect_of(d, PANEL), rect_of(d, "Ops HUD")
        between = (panel[0] + panel[2] + 10, 100, hud[0] - 20 - panel[0] - panel[2], 880)
        assert between[2] >= 200, (panel, hud)
        p.send(invoke("main", "vdr_afk_banner_publish", {"status": dict(BAND, style="subtle")}))
        seen, see_through = [], None

        def game_shows_through(frames):
            seen[:] = [frames[-1]]
            return len(frames) >= 10 and frames[-1].share(WHITE) >= 0.95

        try:
            burst(screen, lambda: rect_of(d, "AFK") and between, game_shows_through, timeout=20,
                  what="the subtle AFK window")
        except AssertionError:
            seen[0].save(os.path.join(ARTIFACTS, "subtle_last.png"))
            see_through = (f"the game shows through {seen[0].share(WHITE):.0%} of the subtle AFK window, "
                           f"{seen[0].share(BLACK):.0%} of it is black")
        assert not any(failures.values()) and not see_through, (
            f"unpainted first frames (seconds from the first): {failures}; {see_through or 'see-through'}")
        assert p.exit() == 0
        game.proc.kill()


CASES = {f.__name__: f for f in (overlays_come_up_drawn_without_a_compositor,
                                 overlays_stay_see_through_whatever_the_environment)}

if __name__ == "__main__":
    os.makedirs(ARTIFACTS, exist_ok=True)
    CASES[CASE]()
    print("ok", CASE)
