#!/usr/bin/python3
"""The mini map of the real program under Xvfb: a thumbnail of the forced HUD's
"CZ Maps" tab opens the "Ops Map" window on that map, the map's Close hides
it, and the next thumbnail shows the same window again.

usage: minimap_test.py PROGRAM CASE ARTIFACTS (the folder for kept screenshots)"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop  # noqa: E402
from hud import flag_lines, start_forced  # noqa: E402
from minimap import TITLE, click, corner, open_from_the_maps_tab, open_from_thumbnail, screen_shot, \
    shown_past_its_first_pixel, shows_a_picture, shows_the_ring  # noqa: E402

# 380 x 380 centred on the 1920 x 1080 screen at 96 DPI.
SIDE, LEFT, TOP = 380, 770, 350


def case_thumbnail_opens_the_map_and_its_close_hides_it(program, artifacts):
    os.makedirs(artifacts, exist_ok=True)
    with Desktop() as d:
        p, hud = start_forced(d, program)
        d.wait_for(lambda: flag_lines(d), what="the HUD page to report ready")
        wid, bottom = open_from_the_maps_tab(d, hud, artifacts)
        d.wait_for(lambda: corner(d, wid) == (LEFT, TOP), timeout=3.0, what=f"the map centred: {d.geometry(wid)}")
        g = d.geometry(wid)
        assert (g["Width"], g["Height"]) == (str(SIDE), str(SIDE)), g
        state = d.run(["xprop", "-id", wid, "_NET_WM_STATE"])
        assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
        assert hex(int(wid)) not in d.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]), "the map took the focus"
        d.wait_for(lambda: shown_past_its_first_pixel(d, wid), what="the map page drawn")
        map_shot = os.path.join(artifacts, "e2e_minimap_open.png")
        d.wait_for(lambda: shows_the_ring(screen_shot(d, map_shot, LEFT, TOP, SIDE, SIDE)),
                   what=f"the map page painted ({map_shot})")
        # The ring comes at once, the picture only once the web view has decoded it:
        # some 12 million pixels, seconds on a busy machine.
        picture_shot = os.path.join(artifacts, "e2e_minimap_picture.png")
        d.wait_for(lambda: shows_a_picture(screen_shot(d, picture_shot, LEFT, TOP, SIDE, SIDE)), timeout=60.0,
                   what=f"the zone picture drawn in the map ({picture_shot})")

        # Close: the last of the round buttons at the window's lower right corner.
        click(d, LEFT + SIDE - 18, TOP + SIDE - 18)
        d.wait_for(lambda: not d.windows(TITLE), timeout=5.0, what="the map to hide")
        assert d.geometry(wid)["Map State"] == "IsUnMapped", d.geometry(wid)

        # The next thumbnail shows the same window again.
        assert open_from_thumbnail(d, hud, bottom + 1, artifacts) == wid
        assert d.windows(TITLE, visible=False) == [wid]

        d.quit_by_tray(p)


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]](sys.argv[1], sys.argv[3])
    print("1 passed, 0 failed")
