#!/usr/bin/python3
"""Overlays that appear by themselves leave the keyboard with the game, under the
window manager the desktop runs: with a stand-in game active, the forced start's
Ops HUD, tracker and recipe window, a trading toast and the AFK banner (both
styles) come up, are placed and published again; the game keeps the input focus
and stays the active window all along, and a key pressed afterwards reaches it.

usage: focus_test.py PROBE GAME_PROBE CASE (PROBE: the program with page orders
on its standard input, trading_probe)"""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import stand_in_game  # noqa: E402
from desktop import Desktop, first_window, limit  # noqa: E402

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


class Session:
    """The stand-in game made active, then the program started with the
    environment's switches; the game is made active again once the control panel
    is up (the user started the program, whose panel may take the focus)."""

    def __init__(self, d, extra_env=None):
        self.d = d
        self.game = stand_in_game.start(GAME_PROBE, d.root, d.env)
        d.procs.append(self.game.proc)
        self.wid = d.wait_for(self.game.window, what="the stand-in game's window")
        self.program = d.spawn([PROBE], env=dict(d.env, **(extra_env or {})), stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
        d.wait_for(lambda: d.windows(PANEL), timeout=60, what="the control panel")
        self.active = ActiveWindows(d)
        self.activate_game()

    def activate_game(self):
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

    def order(self, script):
        """A script run in the control panel's page."""
        self.program.stdin.write("eval main " + script + "\n")
        self.program.stdin.flush()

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
