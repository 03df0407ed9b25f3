"""The Ops HUD of the real program, forced on by VDR_FORCE_HUD=1, as the desktop
tests start it and read it: its window, its ready flag and its tab row."""
import os
import subprocess

from pixels import near

TITLE = "Ops HUD"


def start_forced(d, program, env=None):
    env = dict(env or d.env, VDR_FORCE_HUD="1")
    p = d.spawn([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    d.wait_for(lambda: d.windows("Voidreach Divirura"), what="the control panel window")
    # The forced publish comes 3.5 s after the start; the HUD is built 40 ms later.
    wid = d.wait_for(lambda: d.windows(TITLE), timeout=6.0, what="the Ops HUD window")[0]
    return p, wid


def flag_lines(d):
    """The ready flag's lines once it is there whole: the program truncates it
    before it writes, so a read in between finds it empty."""
    path = os.path.join(d.env["TMPDIR"], "vdr-ops-hud-ready.flag")
    try:
        with open(path) as f:
            content = f.read()
    except FileNotFoundError:
        return None
    return content.split("\n") if content.endswith("\n") else None


def painted(d, wid, path):
    """Whether a screenshot of the window, saved to path, shows a painted page
    rather than a blank or flat view."""
    if subprocess.run(["import", "-silent", "-window", wid, "png:" + path], env=d.env, capture_output=True,
                      timeout=30).returncode != 0:
        return False
    out = subprocess.run(["identify", "-format", "%[fx:standard_deviation] %k", path], capture_output=True,
                         text=True, timeout=30).stdout.split()
    return len(out) == 2 and float(out[0]) > 0.05 and int(out[1]) > 64


def tab_band(picture, columns=range(0, 160)):
    """The rows of the full form's tab row, read from the screenshot: from the top
    to the bottom border of the active tab (the one with the gold border), looked
    for in the columns given (by default where the first tab is)."""
    gold = (0xd4, 0xaf, 0x37)

    def border_line(y):  # an unbroken gold line at least 40 pixels long
        run = 0
        for x in columns:
            run = run + 1 if near(picture.at(x, y), gold, 40) else 0
            if run >= 40:
                return True
        return False

    rows = [y for y in range(min(picture.height, 200)) if border_line(y)]
    assert len(rows) == 2, f"the active tab's two gold borders near the HUD's top: {rows}"
    return rows[0], rows[1]


def tab_row(picture):
    """The boxes drawn in the tab band as (left, right) column ranges, each column
    counted where it differs from the shell's background at the row's right end."""
    top, bottom = tab_band(picture)
    background = picture.at(picture.width - 6, (top + bottom) // 2)
    drawn = [any(not near(picture.at(x, y), background, 2) for y in range(top, bottom + 1))
             for x in range(2, picture.width - 2)]
    boxes, x = [], 0
    while x < len(drawn):
        if drawn[x]:
            start = x
            while x < len(drawn) and drawn[x]:
                x += 1
            boxes.append((start + 2, x + 1))
        x += 1
    return boxes
