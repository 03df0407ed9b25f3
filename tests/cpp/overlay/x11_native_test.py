#!/usr/bin/python3
"""The X11 window functions and the Xft.dpi reading of the native layer against
real windows on a private Xvfb display, with or without a window manager (openbox).

usage: x11_native_test.py DRIVER [--openbox]"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "support"))
from desktop import Desktop  # noqa: E402
from x11_driver import Driver  # noqa: E402


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAILED:", what)
        return ok


def xprop(d, wid, *props):
    return d.run(["xprop", "-id", str(wid), *props])


def root_list(d, prop):
    out = d.run(["xprop", "-root", prop])
    return [int(tok.strip(" ,\n"), 16) for tok in out.split("#")[-1].split(",") if "0x" in tok]


def set_dpi(d, text):
    subprocess.run(["xrdb", "-merge"], input=text, env=d.env, text=True, check=True, timeout=10)


def active_window(d):
    ids = root_list(d, "_NET_ACTIVE_WINDOW")
    return ids[0] if ids else 0


def xft_dpi(d, drv, checks):
    checks.expect(drv("dpi") == 0, f"without Xft.dpi: dpi {drv('dpi')}")
    for text, dpi in (("Xft.dpi: 144\n", 144), ("Xft.dpi: 120.4\n", 120), ("Xft.dpi: 0\n", 0), ("Xft.dpi: x\n", 0)):
        set_dpi(d, text)
        checks.expect(drv("dpi") == dpi, f"{text.strip()}: dpi {drv('dpi')}")


def own_windows(d, drv, checks, wm):
    hud = drv("map", 600, 740, "Ops HUD")
    drv("map", 600, 740, "Ops")
    if wm:
        d.wait_for(lambda: hud in root_list(d, "_NET_CLIENT_LIST"), what="openbox to manage the window")
    d.wait_for(lambda: drv("own", "Ops HUD") == [hud], what=f"the own window to be listed: {drv('own', 'Ops HUD')}")
    checks.expect(drv("own", "Ops") != [hud], "a prefix of the title matched")
    return hud


def placement(d, drv, checks, hud):
    checks.expect(drv("place", hud, 100, 50, 600, 740) is True, "place answered false")
    checks.expect(drv("place", hud, 0, 0, 0, 740) is False, "an empty size was placed")

    def at_place():
        g = d.geometry(str(hud))
        return (g.get("Absolute upper-left X"), g.get("Absolute upper-left Y"), g.get("Width"), g.get("Height")) == \
            ("100", "50", "600", "740")
    d.wait_for(at_place, what=f"the window at 100,50 600x740: {d.geometry(str(hud))}")
    state = drv("state", hud)
    checks.expect(state["rect"] == {"x": 100, "y": 50, "width": 600, "height": 740}, f"rect: {state}")
    checks.expect(drv("input_shape", hud) == [[0, 0, 600, 740]], f"input shape: {drv('input_shape', hud)}")


def hiding(d, drv, checks, hud, wm):
    drv("hide", hud)
    d.wait_for(lambda: not drv("state", hud)["visible"], what="the window to hide")
    if wm:
        d.wait_for(lambda: hud not in root_list(d, "_NET_CLIENT_LIST"), what="openbox to withdraw the window")
    drv("show", hud)
    d.wait_for(lambda: drv("state", hud)["visible"], what="the window to show again")
    if wm:
        d.wait_for(lambda: hud in root_list(d, "_NET_CLIENT_LIST"), what="openbox to manage it again")
    placement(d, drv, checks, hud)


def keep_above(d, drv, checks, hud):
    drv("topmost", hud, 1)
    d.wait_for(lambda: "_NET_WM_STATE_ABOVE" in xprop(d, hud, "_NET_WM_STATE"), what="keep-above to be granted")
    drv("topmost", hud, 0)
    d.wait_for(lambda: "_NET_WM_STATE_ABOVE" not in xprop(d, hud, "_NET_WM_STATE"), what="keep-above to end")
    # A window that is not mapped yet carries the request in its own property.
    later = drv("unmapped", 420, 120, "MOX")
    drv("topmost", later, 1)
    checks.expect("_NET_WM_STATE_ABOVE" in xprop(d, later, "_NET_WM_STATE"), "no keep-above on an unmapped window")
    drv("show", later)
    d.wait_for(lambda: later in root_list(d, "_NET_CLIENT_LIST"), what="openbox to manage the later window")
    d.wait_for(lambda: "_NET_WM_STATE_ABOVE" in xprop(d, later, "_NET_WM_STATE"), what="keep-above after the map")


def ownership(d, drv, checks, hud, wm):
    """Owned by another window, and no longer; refused for itself or a window
    that is gone, which leaves the owner as it was."""
    game = drv("map", 300, 300, "Voidreach")
    if wm:
        d.wait_for(lambda: game in root_list(d, "_NET_CLIENT_LIST"), what="openbox to manage the game")
    transient = lambda: xprop(d, hud, "WM_TRANSIENT_FOR")  # noqa: E731
    checks.expect(drv("owner", hud, game) is True, "owner answered false")
    checks.expect(hex(game) in transient(), f"owner not set: {transient()}")
    for owner in (hud, 0x7ffffff):
        checks.expect(drv("owner", hud, owner) is False, f"owner {owner:#x} accepted")
        checks.expect(hex(game) in transient(), f"a refused owner changed it: {transient()}")
    checks.expect(drv("owner", 0x7ffffff, game) is False, "a window that is gone took an owner")
    checks.expect(drv("owner", hud, 0) is True, "clearing answered false")
    checks.expect("not found" in transient(), f"owner not cleared: {transient()}")


def click(d, wid):
    g = d.geometry(str(wid))
    x = int(g["Absolute upper-left X"]) + 20
    y = int(g["Absolute upper-left Y"]) + 20
    d.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)


def no_activate(d, drv, checks, hud, wm):
    drv("noactivate", hud, 1)
    checks.expect(drv("state", hud)["noactivate"] is True, "no-activate not reported")
    hints = xprop(d, hud, "WM_HINTS")
    checks.expect("accepts input or input focus: False" in hints, f"input hint: {hints}")
    protocols = xprop(d, hud, "WM_PROTOCOLS")
    checks.expect("WM_TAKE_FOCUS" not in protocols and "WM_DELETE_WINDOW" in protocols, f"protocols: {protocols}")
    checks.expect("= 0" in xprop(d, hud, "_NET_WM_USER_TIME"), "user time not 0")
    if not wm:
        return
    other = drv("map", 300, 300, "Notes")
    d.wait_for(lambda: other in root_list(d, "_NET_CLIENT_LIST"), what="openbox to manage Notes")
    drv("place", other, 1000, 100, 300, 300)
    d.run(["xdotool", "windowactivate", "--sync", str(other)], check=True)
    d.wait_for(lambda: active_window(d) == other, what="Notes to be active")
    click(d, hud)
    d.wait_for(lambda: True, timeout=0.5)
    checks.expect(active_window(d) == other, f"a click activated the no-activate window ({active_window(d):#x})")
    drv("noactivate", hud, 0)
    checks.expect(drv("state", hud)["noactivate"] is False, "no-activate still reported")
    click(d, hud)
    d.wait_for(lambda: active_window(d) == hud, what="a click to activate the window again")


def raising(d, drv, checks, wm):
    low = drv("map", 200, 200, "Low")
    high = drv("map", 200, 200, "High")
    if wm:
        d.wait_for(lambda: high in root_list(d, "_NET_CLIENT_LIST_STACKING"), what="openbox to stack High")
    order = lambda: [w for w in drv("stacking") if w in (low, high)]  # noqa: E731
    d.wait_for(lambda: order() == [high, low], what=f"High to be above Low: {order()}")
    drv("raise", low)
    d.wait_for(lambda: order() == [low, high], what=f"Low to be raised above High: {order()}")


def main():
    driver = sys.argv[1]
    wm = "--openbox" in sys.argv[2:]
    checks = Checks()
    with Desktop(window_manager="openbox" if wm else None, tray=False) as d:
        drv = Driver(d, driver)
        xft_dpi(d, drv, checks)
        hud = own_windows(d, drv, checks, wm)
        placement(d, drv, checks, hud)
        hiding(d, drv, checks, hud, wm)
        if wm:
            keep_above(d, drv, checks, hud)
        ownership(d, drv, checks, hud, wm)
        no_activate(d, drv, checks, hud, wm)
        raising(d, drv, checks, wm)
    if checks.failures:
        print(f"{len(checks.failures)} failed")
        sys.exit(1)
    print("all passed")


if __name__ == "__main__":
    main()
