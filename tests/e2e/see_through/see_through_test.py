#!/usr/bin/python3
"""The overlays over a white stand-in game, with WebKit drawing as players run it,
with and without a compositor (picom beside openbox, xfwm4's own): where an
overlay's page draws nothing the game shows (the empty tracker, the AFK band, the
HUD's and the mini map's corners, around the toast, everywhere but the marker of
the AFK "subtle" style, between the layout editor's cards), translucent parts
blend with the game under a compositor (the HUD's panel, the layout editor's dim),
a click where the empty tracker draws nothing reaches the game, what the overlays
draw shows without a compositor too (the tracker's title and the editor's bar at
the tops of their windows), and the control panel says that the overlays need a
compositor only when there is none; a compositor that starts later gives the
overlays their blending back, and one that stops leaves them drawn.

usage: see_through_test.py PROBE GAME_PROBE CASE ARTIFACTS (PROBE: the program with
page orders on standard input)"""
import collections
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import probe  # noqa: E402
import stand_in_game  # noqa: E402
from desktop import Desktop  # noqa: E402
from hud import TITLE as HUD_TITLE  # noqa: E402
from minimap import open_from_the_maps_tab  # noqa: E402
from page_view import accessible_env, page_nodes  # noqa: E402
from panel import TITLE as PANEL  # noqa: E402
from pixels import Picture, near  # noqa: E402
from tracked_cards import TRACKER_TITLE  # noqa: E402

GAME = (255, 255, 255)
BAND_TITLE = "AFK"
TOAST_TITLE = "MOX"
EDITOR_TITLE = "Screen Layout"
BAND = {"visible": True, "message": "PLAYER IS CURRENTLY AFK", "style": "banner"}
# The subtle style's marker: a small text in the screen's top left corner.
SUBTLE_MARKER = (0, 0, 960, 120)
# The layout editor dims the game by its 42 % black, under a compositor.
DIMMED = tuple(round(c * 0.58) for c in GAME)
# Each case: the window manager and the compositor.
CASES = {"bare": ("openbox", None), "picom": ("openbox", "picom"), "xfwm4": ("xfwm4", "xfwm4")}
NO_COMPOSITOR_NOTICE = "The overlays need a compositor to blend with the game."
# The tracker's head and its "no recipes" line, and some room for larger fonts.
TRACKER_DRAWN_HEIGHT = 110
# The tracker's title, "Tracked", in its gold, at the top left of its window.
TRACKER_TITLE_BOX = (8, 4, 90, 34)
TRACKER_TITLE_GOLD = (232, 197, 106)


def rect(d, wid):
    g = d.geometry(wid)
    return tuple(int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def shot(d, artifacts, name, box):
    return Picture(d.screen_shot(os.path.join(artifacts, name + ".png"), *box))


def not_game(picture, rows, columns):
    """The points of those rows and columns where the game does not show."""
    return not_game_at(picture, [(x, y) for y in rows for x in columns])


def not_game_at(picture, points):
    return [(x, y) for x, y in points if not near(picture.at(x, y), GAME, 8)]


def free_rows(tracker, hud):
    """The tracker's rows below what it draws that the HUD does not cover, in the
    tracker's own coordinates."""
    x, y, w, h = tracker
    hx, hy, hw, hh = hud
    overlapping = hx < x + w and x < hx + hw
    return [r for r in range(TRACKER_DRAWN_HEIGHT, h) if not (overlapping and hy <= y + r < hy + hh)]


def title_drawn(picture):
    """Whether the tracker's title shows in its gold (without a compositor the top of
    a see-through window once stayed black)."""
    left, top, right, bottom = TRACKER_TITLE_BOX
    gold = sum(near(picture.at(x, y), TRACKER_TITLE_GOLD, 40) for y in range(top, bottom) for x in range(left, right))
    return gold >= 10


def window_opacity(d, wid):
    """The window's own opacity as its compositor reads it (_NET_WM_WINDOW_OPACITY;
    none is whole)."""
    found = re.search(r"= (\d+)", d.run(["xprop", "-id", str(wid), "_NET_WM_WINDOW_OPACITY"]))
    return int(found.group(1)) / 0xFFFFFFFF if found else 1.0


def title_shows(d, artifacts, tracker):
    """Whether the tracker's title shows, the tracker raised above the HUD it overlaps
    (which of the two overlays stands above the other changes as they are shown)."""
    # (While its page loads again the window goes by another title for a moment.)
    wids = d.windows(TRACKER_TITLE)
    if not wids:
        return None
    d.run(["xdotool", "windowraise", str(wids[0])])
    return title_drawn(shot(d, artifacts, "tracker_title", tracker))


def panel_notice(d):
    return [n for n in page_nodes(d, PANEL) if NO_COMPOSITOR_NOTICE in (n.name or n.text)]


def publish(p, command, args, label="main"):
    p.send(f"eval {label} __VDR__.invoke({json.dumps(command)}, {json.dumps(args)})")


def shown_at(d, title, size=None):
    """The window's rectangle once it is mapped beyond the one pixel it is held at
    until its page has drawn (and of that size, if given)."""
    def placed():
        wids = d.windows(title)
        found = wids and rect(d, wids[0])
        return found and found[2] > 1 and (size is None or found[2:] == size) and found
    return d.wait_for(placed, timeout=30, what=f"the {title} window")


def outside(boxes, step):
    """The points of the screen, step apart, that lie in none of the boxes."""
    return [(x, y) for y in range(0, 1080, step) for x in range(0, 1920, step)
            if not any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in boxes)]


def check_the_toast(d, p, artifacts):
    """Around the toast's rounded box, in the margin of its window, the game shows."""
    publish(p, "vdr_mox_toast_publish", {"status": {"visible": True, "message": "Deal accepted"}})
    toast = shown_at(d, TOAST_TITLE)
    margin = [(x, y) for x in range(0, toast[2], 5) for y in (0, 6)] + [
        (x, y) for x in (0, 6, toast[2] - 7, toast[2] - 1) for y in range(0, toast[3], 5)]

    def margin_shows_the_game():
        picture = shot(d, artifacts, "toast", toast)
        # (Until its page has drawn, the window shows one pixel.)
        drawn = not near(picture.at(toast[2] // 2, toast[3] // 2), GAME, 40)
        return drawn and not not_game_at(picture, margin) or None

    d.wait_for(margin_shows_the_game, timeout=20,
               what=f"the game around the toast ({artifacts}/toast.png: "
                    f"{not_game_at(shot(d, artifacts, 'toast', toast), margin)[:5]})")
    publish(p, "vdr_mox_toast_publish", {"status": {"visible": False}})


def check_the_subtle_style(d, p, artifacts, covered):
    """The AFK window over the whole screen in the subtle style: the game shows
    everywhere but its marker and the windows below it."""
    publish(p, "vdr_afk_banner_publish", {"status": dict(BAND, style="subtle")})
    shown_at(d, BAND_TITLE, (1920, 1080))
    points = outside(covered + [SUBTLE_MARKER], 16)

    def the_game_shows():
        picture = shot(d, artifacts, "subtle", (0, 0, 1920, 1080))
        marker = any(not near(picture.at(x, y), GAME, 40) for y in range(10, 60, 2) for x in range(10, 480, 2))
        return marker and not not_game_at(picture, points) or None

    d.wait_for(the_game_shows, timeout=20,
               what=f"the game around the subtle AFK marker ({artifacts}/subtle.png: "
                    f"{not_game_at(shot(d, artifacts, 'subtle', (0, 0, 1920, 1080)), points)[:5]})")


def check_the_layout_editor(d, p, artifacts, covered, compositor):
    """The layout editor over the whole screen: between its cards and its bar the
    game shows, dimmed under a compositor."""
    publish(p, "vdr_layout_editor_open", {"payload": {
        "profileName": "Default", "slots": {},
        "enabled": {"hud": True, "crafting": True, "tracker": True, "minimap": False}}})
    shown_at(d, EDITOR_TITLE, (1920, 1080))
    points = outside(covered, 20)
    want = DIMMED if compositor else GAME
    seen = []

    def the_game_shows():
        picture = shot(d, artifacts, "editor", (0, 0, 1920, 1080))
        colours = [picture.at(x, y) for x, y in points]
        seen[:] = [sum(near(c, want, 8) for c in colours) / len(colours), sum(c == (0, 0, 0) for c in colours)]
        # Its cards stand in some of those points once its page has drawn; its bar and
        # its cards draw on dark fills, none of them pure black.
        return 0.6 <= seen[0] <= 0.97 and not seen[1] or None

    try:
        d.wait_for(the_game_shows, timeout=20, what="the game between the layout editor's cards")
    except AssertionError:
        raise AssertionError(f"the game shows at {seen[0]:.0%} of the layout editor's free points, "
                             f"{seen[1]} of them pure black ({artifacts}/editor.png)") from None
    publish(p, "vdr_layout_editor_close", {}, label="vdr-layout-editor")
    d.wait_for(lambda: not d.windows(EDITOR_TITLE), what="the layout editor to close")


def check_overlays(program, game_probe, artifacts, case):
    window_manager, compositor = CASES[case]
    with Desktop(window_manager=window_manager, player_mode=True, compositor=compositor) as d:
        game = stand_in_game.start(game_probe, d.root, d.env, options=("--fullscreen",))
        d.procs.append(game.proc)
        d.wait_for(game.window, what="the stand-in game's window")
        env = dict(accessible_env(d.env), VDR_FORCE_HUD="1")
        p = probe.Program(d, program, env=env)
        hud = rect(d, d.wait_for(lambda: d.windows(HUD_TITLE), timeout=30, what="the Ops HUD")[0])
        tracker = rect(d, d.wait_for(lambda: d.windows(TRACKER_TITLE), what="the empty tracker")[0])

        # What the tracker draws at the top of its window shows without a compositor too.
        if not compositor:
            d.wait_for(lambda: title_shows(d, artifacts, tracker), timeout=20,
                       what=f"the tracker's title ({artifacts}/tracker_title.png)")

        # Said once in the control panel, only without a compositor.
        if compositor:
            assert not panel_notice(d), "the control panel asks for a compositor under one"
        else:
            d.wait_for(lambda: len(panel_notice(d)) == 1, what="the control panel's word on the compositor")

        # The AFK switch shows the band and brings the game forward with the wipe.
        p.send("eval main document.getElementById('togAfk').click()")
        band = rect(d, d.wait_for(lambda: d.windows(BAND_TITLE), what="the AFK band")[0])
        d.wait_for(lambda: d.active_window() == game.window(), what="the game in front")

        rows = free_rows(tracker, hud)
        assert len(rows) > 40, (tracker, hud)
        columns = range(0, tracker[2], 7)

        def tracker_shows_the_game():
            picture = shot(d, artifacts, "tracker", tracker)
            return not not_game(picture, rows, columns) or None

        d.wait_for(tracker_shows_the_game, timeout=20,
                   what=f"the game where the empty tracker draws nothing ({artifacts}/tracker.png: "
                        f"{not_game(shot(d, artifacts, 'tracker', tracker), rows, columns)[:5]})")

        # Below the band's box the game shows, left of the HUD, dimmed at most by
        # the band's shadow under a compositor; never black.
        def below_the_band():
            picture = shot(d, artifacts, "band", band)
            edge = [picture.at(x, band[3] - 1) for x in range(0, min(band[2], hud[0] - band[0]), 16)]
            return min(min(c) for c in edge) >= (120 if compositor else 247) or None

        d.wait_for(below_the_band, timeout=20, what=f"the game below the AFK band's box ({artifacts}/band.png)")

        # Under a compositor the band's window pulses, which the compositor fades
        # without a frame of the page; without one the page pulses the band itself.
        band_wid = d.windows(BAND_TITLE)[0]
        seen = set()
        for _ in range(14):
            seen.add(round(window_opacity(d, band_wid), 2))
            time.sleep(0.2)
        if compositor:
            assert min(seen) <= 0.93 and max(seen) >= 0.99, f"the band's window does not pulse: {sorted(seen)}"
        else:
            assert seen == {1.0}, f"the band's window fades without a compositor: {sorted(seen)}"

        # The HUD's rounded corners show the game; its panel, a near-black 94 %
        # opaque, lets the white game through under a compositor.
        picture = shot(d, artifacts, "hud", hud)
        corners = [picture.at(x, y) for x in (1, hud[2] - 2) for y in (1, hud[3] - 2)]
        # (Blended, the rounded edge's own pixels are a little darker.)
        assert all(min(c) >= (180 if compositor else 243) for c in corners), f"the HUD's corners hide the game: {corners}"
        if compositor:
            common = collections.Counter(picture.at(x, y) for y in range(0, hud[3], 5)
                                         for x in range(0, hud[2], 5)).most_common(1)[0][0]
            assert all(18 <= c <= 70 for c in common), f"the HUD's panel does not blend: {common}"

        # Around the mini map's round frame, in the corners of its square, the game
        # shows.
        hud_wid = d.windows(HUD_TITLE)[0]
        minimap = rect(d, open_from_the_maps_tab(d, hud_wid, artifacts)[0])

        def map_corners_show_the_game():
            picture = shot(d, artifacts, "map", minimap)
            corners = [picture.at(x, y) for x in (2, minimap[2] - 3) for y in (2,)]
            return all(near(c, GAME, 8) for c in corners) or None

        d.wait_for(map_corners_show_the_game, timeout=20,
                   what=f"the game in the mini map's upper corners ({artifacts}/map.png)")

        # A click where the empty tracker draws nothing is the game's.
        point = (tracker[0] + tracker[2] // 2, tracker[1] + rows[len(rows) // 2])
        d.run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1"], check=True)
        d.wait_for(lambda: point in game.clicks(), timeout=5,
                   what=f"the click at {point} in the game: {game.clicks()}")

        check_the_toast(d, p, artifacts)
        covered = [rect(d, wid) for title in (PANEL, HUD_TITLE, TRACKER_TITLE) for wid in d.windows(title)]
        covered.append(minimap)
        check_the_subtle_style(d, p, artifacts, covered)
        publish(p, "vdr_afk_banner_publish", {"status": BAND})
        shown_at(d, BAND_TITLE, band[2:])
        check_the_layout_editor(d, p, artifacts, covered + [band], compositor)

        if not compositor:
            # A compositor that starts later: the band's faded ends show the game
            # again, and the control panel's word goes.
            d.start_picom()

            def band_fades_out():
                return min(shot(d, artifacts, "band_composited", band).at(2, band[3] // 3)) >= 200 or None

            d.wait_for(band_fades_out, timeout=20,
                       what=f"the game through the band's left end ({artifacts}/band_composited.png)")
            d.wait_for(lambda: not panel_notice(d), what="the control panel's word on the compositor to go")
        elif compositor == "picom":
            # A compositor that stops (as KWin suspends its own for a fullscreen game):
            # the overlays still draw, their tops too, and the game shows around them.
            publish(p, "vdr_afk_banner_publish", {"status": dict(BAND, visible=False)})
            d.stop_picom()
            d.wait_for(lambda: title_shows(d, artifacts, tracker), timeout=20,
                       what=f"the tracker's title once the compositor stopped ({artifacts}/tracker_title.png)")
            d.wait_for(tracker_shows_the_game, timeout=20,
                       what=f"the game around the tracker once the compositor stopped ({artifacts}/tracker.png)")
            d.wait_for(lambda: len(panel_notice(d)) == 1, what="the control panel's word on the compositor")


if __name__ == "__main__":
    os.makedirs(sys.argv[4], exist_ok=True)
    check_overlays(sys.argv[1], sys.argv[2], sys.argv[4], sys.argv[3])
    print("1 passed, 0 failed")
