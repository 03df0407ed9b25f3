#!/usr/bin/python3
"""Overlays that appear by themselves leave the keyboard with the game, under the
window manager the desktop runs: with a stand-in game active, the forced start's
Ops HUD, tracker and recipe window, a trading toast and the AFK banner (both
styles) come up, are placed and published again; the game keeps the input focus
and stays the active window all along, and a key pressed afterwards reaches it.
Over a fullscreen game the HUD and the tracker stay above it and in sight, and a
click on the unlocked HUD leaves the game active; so they do, and the window
manager keeps them with the game, when the game's window keeps its id (mapped
again, or a restart given the same id). A window that only names the game in its
title never takes them along when it is minimised, and a game that quits while
minimised leaves them in sight.

usage: focus_test.py PROBE GAME_PROBE CASE (PROBE: the program with page orders
on its standard input, trading_probe)"""
import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import stand_in_game  # noqa: E402
from desktop import Desktop, first_window, limit  # noqa: E402
from hud import tab_band, tab_row  # noqa: E402
from pixels import Picture  # noqa: E402

PROBE, GAME_PROBE, CASE = sys.argv[1:4]
PANEL = "Voidreach Divirura"
# Each window at its place on the 1920 x 1080 test screen at 96 DPI.
HUD = ("Ops HUD", (1304, 170, 600, 740))
TRACKER = ("Crafting Tracked", (1564, 504, 340, 560))
RECIPES = ("Crafting Recipes", (320, 90, 1280, 900))
TOAST = ("MOX", (1484, 16, 420, 120))
AFK_BAND = ("AFK", (0, 460, 1920, 160))
AFK_SCREEN = ("AFK", (0, 0, 1920, 1080))
# How long the test keeps watching once a window is at its place: the show's
# later placements and publishes come within it.
SETTLE_S = 1.5
# The stand-in game's window colour.
GAME_WHITE = (255, 255, 255)
# A point of the fullscreen game that no overlay covers.
GAME_POINT = (40, 1040)


def rect_of(d, wid):
    g = d.geometry(wid)
    if g.get("Map State") != "IsViewable":
        return None
    return tuple(int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


class ActiveWindows:
    """Every value the root's _NET_ACTIVE_WINDOW takes, as the window manager
    writes it, read from xprop's spy mode."""

    def __init__(self, d):
        self.seen = []
        self.proc = d.spawn(["xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"], stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.seen.append(first_window(line))


def parent_of(d, wid):
    out = d.run(["xwininfo", "-children", "-id", str(wid)])
    line = next(l for l in out.splitlines() if "Parent window id:" in l)
    return int(line.split("Parent window id:")[1].split()[0], 16)


def root_child_of(d, wid, root):
    """The root's child that holds the window: its frame, or itself."""
    while (up := parent_of(d, wid)) != root:
        wid = up
    return wid


def root_children_top_first(d):
    """The root's children in the server's stacking order, topmost first, and the
    root's id."""
    out = d.run(["xwininfo", "-root", "-children"]).splitlines()
    root = int(next(l for l in out if "Root window id:" in l).split("Root window id:")[1].split()[0], 16)
    start = next(i for i, l in enumerate(out) if l.strip().endswith(("children:", "child:")))
    # xwininfo lists them topmost first.
    return [int(l.split()[0], 16) for l in out[start + 1:] if l.strip().startswith("0x")], root


def start_game(d, fullscreen, name="Voidreach/Voidreach.exe", title="Voidreach"):
    game = stand_in_game.start(GAME_PROBE, d.root, d.env, name=name, title=title,
                               options=("--fullscreen",) if fullscreen else ())
    d.procs.append(game.proc)
    return game, d.wait_for(game.window, what=f"the window of {name}")


def quit_game(d, game, wid):
    game.proc.kill()
    game.proc.wait(limit(5))
    d.wait_for(lambda: "IsUnmapped" in d.geometry(hex(wid)).get("Map State", "IsUnmapped"),
               what=f"{wid:#x} to be gone")


def mapped(d, title):
    """Whether the window of that title is mapped (not minimised, not hidden)."""
    return any(d.geometry(w).get("Map State") == "IsViewable" for w in d.windows(title, visible=False))


def minimises_what_it_owns(d):
    """Whether the window manager minimises the windows owned by a window with it,
    also those that became owned once they were shown: openbox does; xfwm4 leaves
    those in place."""
    return d.window_manager == "openbox"


def transient_for(d, title):
    """The owner that each window of that title names (WM_TRANSIENT_FOR)."""
    return {first_window(d.run(["xprop", "-id", w, "WM_TRANSIENT_FOR"])) for w in d.windows(title, visible=False)}


class Session:
    """The stand-in game made active, then the program started with the
    environment's switches; the game is made active again once the control panel
    is up (the user started the program, whose panel may take the focus)."""

    def __init__(self, d, extra_env=None, fullscreen=False):
        self.d = d
        self.game, self.wid = start_game(d, fullscreen)
        self.program = d.spawn([PROBE], env=dict(d.env, **(extra_env or {})), stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
        d.wait_for(lambda: d.windows(PANEL), timeout=60, what="the control panel")
        self.active = ActiveWindows(d)
        self.activate_game()

    def activate_game(self):
        """Makes the game active and, from here on, checks that it keeps the keyboard."""
        self.d.run(["xdotool", "windowactivate", "--sync", str(self.wid)], check=True)
        self.d.wait_for(self.game_has_keyboard, what="the game to be active with the input focus")
        # From here on the game may lose neither.
        self.armed_log = len(self.game.lines())
        self.armed_active = len(self.active.seen)

    def game_has_keyboard(self):
        focus = self.d.run(["xdotool", "getwindowfocus"]).strip()
        # The spy has read every change up to the game's activation.
        spied = self.active.seen and self.active.seen[-1] == self.wid
        return focus == str(self.wid) and self.d.active_window() == self.wid and spied

    def order(self, script, label="main"):
        """A script run in the control panel's page, or in another window's."""
        self.program.stdin.write(f"eval {label} {script}\n")
        self.program.stdin.flush()

    def order_hud(self, script):
        self.order(script, "vdr-ops-hud")

    def watch_until_placed(self, *windows, resend=None):
        """Sends the order, if any, and waits for each (title, rectangle) to be
        shown there, sending the order again while it is not (one given before the
        page is ready is lost), then watches a little longer."""
        if resend:
            self.order(resend)

        def all_placed():
            placed = all(any(rect_of(self.d, w) == rect for w in self.d.windows(title)) for title, rect in windows)
            if not placed and resend:
                self.order(resend)
            return placed
        self.d.wait_for(all_placed, timeout=30, what=f"{windows} at their places")
        end = time.time() + SETTLE_S
        while time.time() < end:
            self.expect_game_kept_the_keyboard()
            time.sleep(0.1)

    def expect_game_kept_the_keyboard(self):
        lost = [l for l in self.game.lines()[self.armed_log:] if l == ["focus", "out"]]
        others = {w for w in self.active.seen[self.armed_active:] if w != self.wid}
        named = {hex(w): self.d.run(["xprop", "-id", hex(w), "WM_NAME"]).strip() for w in others if w}
        assert not lost and not others, (f"the game lost the keyboard: focus out {len(lost)} time(s), "
                                         f"active windows {named or others}, focus now on "
                                         f"{self.d.run(['xdotool', 'getwindowfocus', 'getwindowname']).strip()}")

    def remap_game(self):
        """The game withdraws its window and maps it again, its id kept."""
        maps = sum(1 for l in self.game.lines() if l[0] == "ready")
        self.game.proc.send_signal(signal.SIGUSR1)
        self.d.wait_for(lambda: sum(1 for l in self.game.lines() if l[0] == "ready") > maps,
                        what="the game's window mapped again")
        self.activate_game()

    def restart_game_keeping_its_id(self):
        """The game quits and starts again until its new window gets the old one's
        id, as the X server gives it to the next client when nothing came between."""
        for _ in range(8):
            old = self.wid
            quit_game(self.d, self.game, old)
            self.game, self.wid = start_game(self.d, fullscreen=True)
            if self.wid == old:
                self.activate_game()
                return
        raise AssertionError("no restart of the game got its old window id")

    def expect_kept_with_the_game(self, when, *titles):
        """The window manager keeps the windows with the game: owned by it, once
        a second has passed, they are minimised with it and back with it."""
        self.d.wait_for(lambda: all(transient_for(self.d, t) == {self.wid} for t in titles),
                        what=f"{titles} owned by the game {when}")
        time.sleep(SETTLE_S)
        self.d.run(["xdotool", "windowminimize", "--sync", str(self.wid)], check=True)
        self.d.wait_for(lambda: not any(mapped(self.d, t) for t in titles),
                        what=f"{titles} minimised with the game {when}")
        self.activate_game()
        self.d.wait_for(lambda: all(mapped(self.d, t) for t in titles), what=f"{titles} back with the game {when}")

    def replace_game(self):
        """The game restarted: a new fullscreen window, the old one gone."""
        old = self.game
        self.game, self.wid = start_game(self.d, fullscreen=True)
        old.proc.kill()
        old.proc.wait(limit(5))
        self.activate_game()

    def expect_above_the_game(self, when, *windows):
        """Each (title, rectangle) shown there above the game's window in the
        root's stacking order, and drawn on screen, not only the game's colour."""
        seen = {}

        def in_sight():
            order, root = root_children_top_first(self.d)
            game = order.index(root_child_of(self.d, self.wid, root))
            for title, rect in windows:
                wid = next((w for w in self.d.windows(title) if rect_of(self.d, w) == rect), None)
                if wid is None:
                    seen[title] = "not at its place"
                    return False
                if order.index(root_child_of(self.d, int(wid), root)) > game:
                    seen[title] = "below the game"
                    return False
                shot = Picture(self.d.screen_shot(os.path.join(self.d.root, "overlay.png"), *rect))
                samples = [shot.at(x, y) for y in range(0, shot.height, 4) for x in range(0, shot.width, 4)]
                # Without a compositor the game shows where an overlay draws
                # nothing: it is to show something of its own.
                own = len(samples) - samples.count(GAME_WHITE)
                if own * 20 < len(samples):
                    seen[title] = f"its own colours on only {own} of {len(samples)} samples"
                    return False
            return True
        try:
            self.d.wait_for(in_sight, timeout=10, what=f"{[t for t, _ in windows]} above the game {when}")
        except AssertionError as e:
            raise AssertionError(f"{e}: {seen}") from None
        self.expect_game_kept_the_keyboard()

    def click(self, x, y):
        self.d.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)

    def expect_a_key_reaches_the_game(self, key):
        def presses():
            return sum(1 for k in self.game.keys() if k[:2] == ("down", key))
        before = presses()
        self.d.run(["xdotool", "key", key], check=True)
        self.d.wait_for(lambda: presses() > before, timeout=5, what=f"the game to receive {key}")
        self.expect_game_kept_the_keyboard()

    def exit(self):
        self.program.stdin.write("exit 0\n")
        self.program.stdin.flush()
        assert self.program.wait(limit(20)) == 0


def case_the_forced_start_leaves_the_game_the_keyboard():
    with Desktop(tray=False) as d:
        s = Session(d, {"VDR_FORCE_HUD": "1", "VDR_FORCE_CRAFTING": "1"})
        s.watch_until_placed(HUD, TRACKER, RECIPES)
        s.expect_a_key_reaches_the_game("k")
        s.exit()


def case_a_trading_toast_leaves_the_game_the_keyboard():
    with Desktop(tray=False) as d:
        s = Session(d)
        # A first note, then a second one while the toast still shows the first.
        for message in ["Deal accepted on Quantum Drive", "New message from Ashfall Trading"]:
            publish = ("__VDR__.invoke('vdr_mox_toast_publish', {status: {visible: true, message: "
                       f"'{message}'}}}})")
            s.watch_until_placed(TOAST, resend=publish)
            s.expect_a_key_reaches_the_game("k")
        s.exit()


def hud_tab_point(d, rect):
    """The middle of the HUD's last tab and its columns, found in a screenshot of
    the HUD at its place; None while the tab row is not painted yet."""
    picture = Picture(d.screen_shot(os.path.join(d.root, "hud.png"), *rect))
    try:
        top, bottom = tab_band(picture)
        boxes = tab_row(picture)
    except AssertionError:
        return None
    if len(boxes) < 2:
        return None
    left, right = boxes[-1]
    return (rect[0] + (left + right) // 2, rect[1] + (top + bottom) // 2), (top, bottom), range(left, right)


def hud_tab_is_active(d, rect, band, columns):
    """Whether the HUD's tab in those columns wears the active tab's gold border
    at the tab row's rows."""
    picture = Picture(d.screen_shot(os.path.join(d.root, "hud.png"), *rect))
    try:
        return tab_band(picture, columns) == band
    except AssertionError:
        return False


def case_overlays_stay_above_a_fullscreen_game():
    with Desktop(tray=False) as d:
        s = Session(d, {"VDR_FORCE_HUD": "1", "VDR_FORCE_CRAFTING": "1"}, fullscreen=True)
        s.watch_until_placed(HUD, TRACKER)
        s.expect_above_the_game("at the start", HUD, TRACKER)
        s.d.run(["xdotool", "windowraise", str(s.wid)], check=True)
        s.expect_above_the_game("after the game raised itself", HUD, TRACKER)
        s.click(*GAME_POINT)
        s.expect_above_the_game("after a click on the game", HUD, TRACKER)
        s.expect_a_key_reaches_the_game("k")

        # The recipe window covers the HUD's left part, its active tab among it, and
        # its own gold-bordered buttons there look like that tab: a click aimed by
        # them lands on the HUD's AFK button, whose visor wipes then activate the
        # game. It is closed, as its own close button does, so that the click lands
        # on a tab in plain sight.
        s.order("__VDR__.invoke('vdr_crafting_close')", "vdr-ops-crafting")
        d.wait_for(lambda: not any(rect_of(d, w) for w in d.windows(RECIPES[0])), what="the recipe window to close")
        s.expect_game_kept_the_keyboard()

        # A click on the unlocked HUD's tab row leaves the game the keyboard.
        hud = next(w for w in d.windows(HUD[0]) if rect_of(d, w) == HUD[1])
        point, band, columns = d.wait_for(lambda: hud_tab_point(d, HUD[1]), what="the HUD's tab row")
        s.click(*point)
        d.wait_for(lambda: hud_tab_is_active(d, HUD[1], band, columns), what="the clicked tab to be the HUD's active one")
        s.expect_a_key_reaches_the_game("k")
        # The reply box takes the keyboard while it is open, as its page asks.
        s.order_hud("__VDR__.invoke('vdr_overlay_set_text_input', {active: true})")
        d.wait_for(lambda: d.active_window() == int(hud) and d.run(["xdotool", "getwindowfocus"]).strip() == hud,
                   what="the HUD to take the keyboard for its reply box")
        s.order_hud("__VDR__.invoke('vdr_overlay_set_text_input', {active: false})")

        # The game restarted: its new window appears after the overlays.
        s.replace_game()
        s.expect_above_the_game("over the restarted game", HUD, TRACKER)
        s.expect_a_key_reaches_the_game("k")
        s.exit()


def case_overlays_stay_above_a_game_that_keeps_its_window_id():
    with Desktop(tray=False) as d:
        s = Session(d, {"VDR_FORCE_HUD": "1", "VDR_FORCE_CRAFTING": "1"}, fullscreen=True)
        s.watch_until_placed(HUD, TRACKER)
        s.expect_above_the_game("at the start", HUD, TRACKER)
        for when, change in [("after its window was mapped again", s.remap_game),
                             ("after a restart that got the same window id", s.restart_game_keeping_its_id)]:
            change()
            s.d.run(["xdotool", "windowraise", str(s.wid)], check=True)
            s.expect_above_the_game(when, HUD, TRACKER)
            s.expect_kept_with_the_game(when, HUD[0], TRACKER[0])
            s.expect_above_the_game(when + ", back from minimised", HUD, TRACKER)
        s.exit()


def case_only_the_game_owns_the_overlays():
    with Desktop(tray=False) as d:
        # A browser on the game's wiki, no game running.
        browser, page = start_game(d, False, name="browser/web-browser", title="Voidreach wiki - Web Browser")
        program = d.spawn([PROBE], env=dict(d.env, VDR_FORCE_HUD="1", VDR_FORCE_CRAFTING="1"),
                          stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
        d.wait_for(lambda: mapped(d, HUD[0]) and mapped(d, TRACKER[0]), timeout=60, what="the HUD and the tracker")
        time.sleep(SETTLE_S)
        assert transient_for(d, HUD[0]) == {None}, f"the browser owns the HUD: {transient_for(d, HUD[0])}"
        d.run(["xdotool", "windowminimize", "--sync", str(page)], check=True)
        time.sleep(SETTLE_S)
        assert mapped(d, HUD[0]) and mapped(d, TRACKER[0]), "minimising the browser took the overlays along"

        # The game, minimised with its overlays, quits: they are back in sight.
        game, wid = start_game(d, True)
        d.wait_for(lambda: transient_for(d, HUD[0]) == {wid}, what="the game to own the HUD")
        time.sleep(SETTLE_S)
        d.run(["xdotool", "windowminimize", "--sync", str(wid)], check=True)
        if minimises_what_it_owns(d):
            d.wait_for(lambda: not mapped(d, HUD[0]), what="the HUD minimised with the game")
        quit_game(d, game, wid)
        d.wait_for(lambda: mapped(d, HUD[0]) and mapped(d, TRACKER[0]),
                   what="the HUD and the tracker back in sight after the game quit")
        program.stdin.write("exit 0\n")
        program.stdin.flush()
        assert program.wait(limit(20)) == 0


# The AFK switch, then the style changed while AFK is on, which publishes the
# banner again in the new style.
SWITCH_AFK_ON = "(() => { const t = document.getElementById('togAfk'); if (!t.checked) t.click(); })()"
SUBTLE_STYLE = ("(() => { const s = document.getElementById('selAfkStyle'); if (s.value !== 'subtle') {"
                " s.value = 'subtle'; s.dispatchEvent(new Event('change', {bubbles: true})); } })()")


def case_the_afk_banner_leaves_the_game_the_keyboard():
    with Desktop(tray=False) as d:
        s = Session(d)
        for order, banner in [(SWITCH_AFK_ON, AFK_BAND), (SUBTLE_STYLE, AFK_SCREEN)]:
            s.watch_until_placed(banner, resend=order)
            s.expect_a_key_reaches_the_game("k")
        s.exit()


if __name__ == "__main__":
    globals()["case_" + CASE]()
    print("1 passed, 0 failed")
