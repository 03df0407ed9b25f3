#!/usr/bin/python3
"""The AFK banner of the real program under Xvfb with a window manager and a
stand-in game: the control panel's AFK switch shows the "AFK" window at its
place (a band, or the whole screen in the subtle style), click-through and never
focused, and the game receives one visor wipe for each switch on; the switch off
hides the window for good, also right after a show. The banner's pictures are
kept and read: its message must be drawn whole.

usage: afk_test.py PROGRAM X11_DRIVER GAME_PROBE CASE ARTIFACTS"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import stand_in_game  # noqa: E402
from desktop import Desktop  # noqa: E402
from pixels import Picture  # noqa: E402
from stand_in_game import WIPE_VISOR  # noqa: E402
from stored_prefs import change_prefs, prefs_stored  # noqa: E402
from x11_driver import Driver  # noqa: E402

TITLE = "AFK"
PANEL = "Voidreach Divirura"
# A band of 160 logical pixels across a 1920 x 1080 screen at 96 DPI, centred.
BAND = (0, 460, 1920, 160)
SCREEN = (0, 0, 1920, 1080)
MESSAGE_LETTERS = len("PLAYERISCURRENTLYAFK")


def rect(d, wid):
    g = d.geometry(wid)
    if g.get("Map State") != "IsViewable":
        return None
    return tuple(int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def shot(d, path, x, y, width, height):
    subprocess.run(["import", "-silent", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "png:" + path],
                   env=d.env, check=True, capture_output=True, timeout=30)
    return Picture(path)


def white_box(picture):
    """The middle of the one unticked checkbox in view, a solid white square of
    8 x 8 pixels in the panel's dark page; None unless exactly one shows."""
    white, stride = b"\xff" * 24, picture.width * 3
    found = []
    for y in range(1, picture.height - 8):
        row = picture.rgb[y * stride:(y + 1) * stride]
        x = row.find(white)
        while x >= 0:
            if x % 3 == 0 and picture.rgb[(y - 1) * stride + x:(y - 1) * stride + x + 24] != white and all(
                    picture.rgb[(y + j) * stride + x:(y + j) * stride + x + 24] == white for j in range(6)):
                found.append((x // 3 + 4, y + 3))
            x = row.find(white, x + 1)
    return found[0] if len(found) == 1 else None


class Panel:
    """The control panel scrolled near its end, where the AFK switch is the one
    unticked checkbox in view."""

    def __init__(self, d, wid, artifacts):
        self.d, self.wid, self.artifacts = d, wid, artifacts
        g = d.geometry(wid)
        self.x, self.y = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])
        self.width, self.height = int(g["Width"]), int(g["Height"])

    def picture(self):
        return shot(self.d, os.path.join(self.artifacts, "e2e_afk_panel.png"), self.x, self.y, self.width,
                    self.height)

    def afk_switch(self):
        last = [None]

        self.d.run(["xdotool", "mousemove", "--sync", str(self.x + self.width // 2), str(self.y + self.height // 2)],
                   check=True)

        top = self.picture().rgb

        def scrolled_to_the_end():
            # Other switches pass through the view on the way: only a page that no
            # longer moves, and has moved, is at its end (a panel still starting up
            # takes no wheel yet).
            self.d.run(["xdotool", "click", "--repeat", "10", "--delay", "20", "5"], check=True)
            picture = self.picture()
            was, last[0] = last[0], picture.rgb
            return was == picture.rgb != top

        def back_to_the_switch():
            # The AFK switch is the last unticked one of the page, so going back up
            # a step at a time it is the first to come into view, however tall the
            # sections below it are in the machine's fonts.
            box = white_box(self.picture())
            if box is None:
                self.d.run(["xdotool", "click", "4"], check=True)
            return box

        self.d.wait_for(scrolled_to_the_end, timeout=120, what="the control panel scrolled to its end")
        bx, by = self.d.wait_for(back_to_the_switch, timeout=120, what="the AFK switch in the control panel")
        return self.x + bx, self.y + by

    def click(self, point):
        self.d.run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1"], check=True)


def runs(flags):
    """The runs of true flags, as (first, last) indices."""
    found, i = [], 0
    while i < len(flags):
        if flags[i]:
            start = i
            while i < len(flags) and flags[i]:
                i += 1
            found.append((start, i - 1))
        i += 1
    return found


def column_runs(picture, colour):
    """The runs of columns that hold a pixel of the colour, and the first and last
    row that does (None when none does)."""
    columns, rows, rgb = [False] * picture.width, [], picture.rgb
    for y in range(picture.height):
        base, hit = y * picture.width * 3, False
        for x in range(picture.width):
            i = base + 3 * x
            if colour((rgb[i], rgb[i + 1], rgb[i + 2])):
                columns[x] = hit = True
        if hit:
            rows.append(y)
    return runs(columns), (rows[0], rows[-1]) if rows else None


def pale(rgb):
    """The band's message: pale and nearly neutral (the line below it is gold,
    the glow around both darker)."""
    r, g, b = rgb
    return r >= 200 and g >= 195 and b >= 170


def gold(rgb):
    """The band's gold borders."""
    r, g, b = rgb
    return r >= 100 and g >= 0.7 * r and r >= 2.5 * b


def red(rgb):
    """The subtle style's translucent red text over a dark screen."""
    r, g, b = rgb
    return r >= 60 and r >= 2.5 * max(g, b)


def start_program(d, program):
    """The program and its control panel's window."""
    p = d.spawn([program], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    panel = d.wait_for(lambda: d.windows(PANEL) or p.poll() is not None, timeout=60, what="the control panel")
    assert p.poll() is None, f"the program ended with {p.returncode}: {p.stderr.read()}"
    return p, panel[0]


class Session:
    """The stand-in game, then the program with its control panel scrolled to the
    AFK switch, and every window seen active while the test watches."""

    def __init__(self, d, program, probe, artifacts):
        self.d = d
        # A loaded machine may hold the wipe's X down longer than the server's
        # repeat delay; the game is to see the keys sent, not the server's repeats.
        d.run(["xset", "r", "off"], check=True)
        self.game = stand_in_game.start(probe, d.root, d.env)
        d.procs.append(self.game.proc)
        d.wait_for(self.game.window, what="the stand-in game's window")
        self.p, panel = start_program(d, program)
        self.panel = Panel(d, panel, artifacts)
        self.switch = self.panel.afk_switch()
        self.seen_active = set()

    def watch(self, check):
        """The check, noting the active window first; for wait_for."""
        def watched():
            self.seen_active.add(self.d.active_window())
            return check()
        return watched

    def switch_afk(self):
        self.panel.click(self.switch)

    def banner_at(self, want):
        def placed():
            ids = self.d.windows(TITLE)
            return ids and rect(self.d, ids[0]) == want and ids[0]
        wid = self.d.wait_for(self.watch(placed), what=f"the AFK window at {want}")
        assert self.d.windows(TITLE, visible=False) == [wid], "more than one AFK window"
        return wid

    def expect_overlay(self, wid, driver):
        """On top, outside the taskbar, refusing the focus, and click-through, also
        in the frame the window manager put around it."""
        state = self.d.run(["xprop", "-id", wid, "_NET_WM_STATE"])
        assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
        assert "input or input focus: False" in self.d.run(["xprop", "-id", wid, "WM_HINTS"])
        x11 = Driver(self.d, driver)
        assert x11("input_shape", int(wid)) == [], "the banner takes the mouse"
        frame = int(self.d.run(["xwininfo", "-children", "-id", wid]).split("Parent window id: ")[1].split()[0], 16)
        self.d.wait_for(lambda: x11("input_shape", frame) == [], timeout=3,
                        what=f"an empty input shape of the banner's frame too: {x11('input_shape', frame)}")

    def expect_wipes(self, count):
        want = WIPE_VISOR * count
        self.d.wait_for(self.watch(lambda: [(k[0], k[1]) for k in self.game.keys()] == want), timeout=60,
                        what=f"{count} visor wipe(s) in the game: {self.game.keys()}")

    def expect_hidden_for_a_second(self, wid):
        self.d.wait_for(lambda: rect(self.d, wid) is None, what="the banner to hide")
        # Placements still pending from the show never bring it back.
        end = time.time() + 1.0
        while time.time() < end:
            assert rect(self.d, wid) is None and self.d.windows(TITLE) == [], "the banner came back after AFK off"
            time.sleep(0.02)

    def never_focused(self, wid):
        assert int(wid) not in self.seen_active, "the banner took the focus"


def case_the_switch_shows_the_band_and_wipes_once(program, driver, probe, artifacts):
    with Desktop() as d:
        s = Session(d, program, probe, artifacts)
        assert d.windows(TITLE, visible=False) == [], "the banner exists before AFK is on"
        s.switch_afk()
        wid = s.banner_at(BAND)
        s.expect_overlay(wid, driver)
        # The wipe brings the game forward and types into it.
        s.expect_wipes(1)
        assert d.active_window() == s.game.window()

        # The message is drawn whole in the band: every letter, clear of its edges,
        # and the band's two gold borders inside the window.
        path = os.path.join(artifacts, "e2e_afk_band.png")

        def message_drawn():
            # Read between the band's borders: without a compositor the window
            # shows only the band, and what lies below it shows around it.
            picture = shot(d, path, *BAND)
            borders = runs([gold(picture.at(BAND[2] // 2, y)) for y in range(BAND[3])])
            if len(borders) != 2:
                return False
            inside = borders[0][1] + 1
            letters, rows = column_runs(shot(d, path, BAND[0], BAND[1] + inside, BAND[2], borders[1][0] - inside),
                                        pale)
            return (len(letters) == MESSAGE_LETTERS and rows is not None
                    and (picture, letters, (rows[0] + inside, rows[1] + inside)))

        picture, letters, (top, bottom) = d.wait_for(s.watch(message_drawn), timeout=60,
                                                  what=f"the message's {MESSAGE_LETTERS} letters ({path})")
        assert letters[0][0] > 0 and letters[-1][1] < BAND[2] - 1, (path, letters)
        assert top > 0 and bottom < BAND[3] - 1, f"the message touches the band's edge: rows {top}..{bottom} ({path})"
        borders = runs([gold(picture.at(BAND[2] // 2, y)) for y in range(BAND[3])])
        assert len(borders) == 2 and borders[0][1] < top and bottom < borders[1][0], (path, borders, top, bottom)
        s.never_focused(wid)

        s.switch_afk()
        s.expect_hidden_for_a_second(wid)
        s.expect_wipes(1)

        # Off again right after the next show, while its later placements are due.
        s.switch_afk()
        d.wait_for(s.watch(lambda: d.windows(TITLE)), what="the banner shown again")
        s.switch_afk()
        s.expect_hidden_for_a_second(wid)
        s.expect_wipes(2)
        s.never_focused(wid)
        d.quit_by_tray(s.p)


def case_the_subtle_style_covers_the_screen(program, driver, probe, artifacts):
    with Desktop() as d:
        # A first run stores the settings; the subtle style is then chosen in them.
        p, _ = start_program(d, program)
        d.wait_for(lambda: prefs_stored(d.home), what="the stored settings")
        d.quit_by_tray(p)
        change_prefs(d.home, afkStyle="subtle")

        s = Session(d, program, probe, artifacts)
        s.switch_afk()
        wid = s.banner_at(SCREEN)
        s.expect_overlay(wid, driver)
        s.expect_wipes(1)
        # A small red text in the top-left corner, 18 pixels from the edges.
        path = os.path.join(artifacts, "e2e_afk_subtle.png")

        def message_drawn():
            letters, rows = column_runs(shot(d, path, 0, 0, 960, 120), red)
            return len(letters) == MESSAGE_LETTERS and (letters, rows)

        letters, (top, bottom) = d.wait_for(s.watch(message_drawn), timeout=60,
                                         what=f"the subtle message's {MESSAGE_LETTERS} letters ({path})")
        assert 16 <= letters[0][0] <= 24 and 16 <= top <= 30 and bottom < 90, (path, letters[0], top, bottom)
        s.never_focused(wid)
        s.switch_afk()
        s.expect_hidden_for_a_second(wid)
        d.quit_by_tray(s.p)


if __name__ == "__main__":
    os.makedirs(sys.argv[5], exist_ok=True)
    globals()["case_" + sys.argv[4]](sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[5])
    print("1 passed, 0 failed")
