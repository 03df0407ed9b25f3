#!/usr/bin/python3
"""The layout editor of the real program under Xvfb: "Edit layout" in the control
panel opens the focused "Screen Layout" window over the whole screen; dragging the
HUD's box and Done move the HUD window to that slot.

usage: layout_test.py PROGRAM CASE ARTIFACTS (the folder for kept screenshots)"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop  # noqa: E402
from hud import start_forced  # noqa: E402
from page_view import accessible_env, press  # noqa: E402
from panel import TITLE as PANEL_TITLE, settled_picture  # noqa: E402
from pixels import Picture, near  # noqa: E402

TITLE = "Screen Layout"
SCREEN = (1920, 1080)
GOLD = (0xd4, 0xaf, 0x37)
# The HUD's box in the editor is 22 % of the screen wide.
HUD_BOX_WIDTH = round(SCREEN[0] * 0.22)
# Where the HUD's box is dropped, in percent: on the 2 % grid, and far enough from
# the edges that the HUD window fits there whole.
TARGET = (40, 10)


def corner(d, wid):
    g = d.geometry(wid)
    return int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])


def xdotool(d, *args):
    d.run(["xdotool", *map(str, args)], check=True)


def screen_shot(d, path):
    return Picture(d.screen_shot(path, 0, 0, *SCREEN))


def bright_gold(rgb):
    return near(rgb, GOLD, 30)


def gold_hue(rgb):
    """The gold of a box's border, also dimmed as the box of an overlay that is
    switched off; the grid's faint lines are darker."""
    r, g, b = rgb
    return r > 80 and 0.6 * r < g < r and b < 0.5 * r


def gold_runs(picture, y, min_length, gold=bright_gold):
    """The (left, right) stretches of the row drawn in gold."""
    runs, x = [], 0
    while x < picture.width:
        if gold(picture.at(x, y)):
            start = x
            while x < picture.width and gold(picture.at(x, y)):
                x += 1
            if x - start >= min_length:
                runs.append((start, x - 1))
        x += 1
    return runs


def hud_box(picture):
    """The top-left corner of the HUD's box, from its gold top border as wide as the
    box but for its rounded corners."""
    for y in range(picture.height):
        for left, right in gold_runs(picture, y, HUD_BOX_WIDTH - 16, gold_hue):
            cut = HUD_BOX_WIDTH - (right - left + 1)
            if 0 <= cut <= 16:
                return left - cut // 2, y
    return None


def near_point(a, b, tolerance=4):
    return a is not None and all(abs(p - q) <= tolerance for p, q in zip(a, b))


def done_button(picture):
    """The middle of "Done", the third of the bar's gold buttons."""
    for y in range(8, 80):
        buttons = gold_runs(picture, y, 24)
        if len(buttons) >= 3 and all(right - left < 200 for left, right in buttons):
            left, right = buttons[2]
            return (left + right) // 2, y
    return None


def case_edit_layout_moves_the_hud_to_its_dragged_slot(program, artifacts):
    os.makedirs(artifacts, exist_ok=True)
    with Desktop() as d:
        p, hud = start_forced(d, program, accessible_env(d.env))
        panel = d.windows(PANEL_TITLE)[0]
        panel_shot = os.path.join(artifacts, "e2e_layout_panel.png")
        settled_picture(d, panel, panel_shot)
        # The layout section's buttons may lie below the fold, where a player
        # scrolls to them: pressed as the accessibility bus presses a control.
        d.wait_for(lambda: press(d, PANEL_TITLE, "push button", "Edit layout"), what="the Edit layout button")

        editor = d.wait_for(lambda: d.windows(TITLE), what="the Screen Layout window")[0]
        d.wait_for(lambda: corner(d, editor) == (0, 0), timeout=5.0, what=f"the editor placed: {d.geometry(editor)}")
        g = d.geometry(editor)
        assert (int(g["Width"]), int(g["Height"])) == SCREEN, g
        d.wait_for(lambda: hex(int(editor)) in d.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]), timeout=5.0,
                   what="the editor to take the focus")
        assert "_NET_WM_STATE_SKIP_TASKBAR" not in d.run(["xprop", "-id", editor, "_NET_WM_STATE"])

        editor_shot = os.path.join(artifacts, "e2e_layout_editor.png")
        box = d.wait_for(lambda: hud_box(screen_shot(d, editor_shot)), what=f"the HUD's box ({editor_shot})")
        # Grabbed inside the box, moved by the way from its corner to the target.
        tx, ty = (round(TARGET[0] * SCREEN[0] / 100), round(TARGET[1] * SCREEN[1] / 100))
        gx, gy = box[0] + 40, box[1] + 40
        xdotool(d, "mousemove", "--sync", gx, gy, "mousedown", 1)
        for k in range(1, 6):
            xdotool(d, "mousemove", "--sync", gx + (tx - box[0]) * k // 5, gy + (ty - box[1]) * k // 5)
        xdotool(d, "mouseup", 1)
        moved_shot = os.path.join(artifacts, "e2e_layout_editor_moved.png")
        d.wait_for(lambda: near_point(hud_box(screen_shot(d, moved_shot)), (tx, ty)), timeout=10.0,
                   what=f"the HUD's box at its new slot ({moved_shot})")

        done = done_button(Picture(moved_shot))
        assert done, f"the bar's Done button ({moved_shot})"
        xdotool(d, "mousemove", "--sync", *done, "click", 1)
        d.wait_for(lambda: not d.windows(TITLE, visible=False), timeout=10.0, what="the editor to close")
        d.wait_for(lambda: corner(d, hud) == (tx, ty), timeout=10.0,
                   what=f"the HUD at {(tx, ty)}: {d.geometry(hud)}")
        assert d.windows("Ops HUD") == [hud]

        d.quit_by_tray(p)


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]](sys.argv[1], sys.argv[3])
    print("1 passed, 0 failed")
