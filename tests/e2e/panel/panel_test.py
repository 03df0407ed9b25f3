#!/usr/bin/python3
"""The control panel of the real program under Xvfb on a fresh profile: the page
renders (its screenshot is kept in ARTIFACTS), it stores the settings record at
the current revision, and a stored record is read back after a restart.

A start with no byte free on the data folder's file system loses none of them.

usage: panel_test.py PROGRAM ARTIFACTS CASE"""
import contextlib
import glob
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop  # noqa: E402
import full_disk  # noqa: E402
from page_view import accessible_env, find, label_of, page_nodes, press  # noqa: E402
from panel import TITLE, black_boxes, settled_picture, start  # noqa: E402
from pixels import Picture, readable_text_pixels  # noqa: E402

APP_ID = "com.tenmark.voidreach-overlays"
PREFS_KEY = "vdr.overlay.prefs.v1"


def storage_file(home):
    folder = os.path.join(home, ".local", "share", APP_ID, "webdata", "localstorage")
    files = glob.glob(os.path.join(folder, "*.localstorage"))
    # Every page is served from the one application origin.
    assert len(files) == 1, f"local storage files in {folder}: {files}"
    return files[0]


def stored_value(home, key):
    """The text stored under key (WebKit keeps values as UTF-16 blobs), or None."""
    # Closed on the way out: a connection left to the collector holds the store
    # open, and its log files with it.
    with contextlib.closing(sqlite3.connect(f"file:{storage_file(home)}?mode=ro", uri=True)) as db:
        row = db.execute("select value from ItemTable where key = ?", (key,)).fetchone()
    if row is None:
        return None
    value = row[0]
    return value.decode("utf-16-le") if isinstance(value, bytes) else value


def store_value(home, key, text):
    """Replaces a stored value in the storage's own encoding, the program not running."""
    db = sqlite3.connect(storage_file(home))
    try:
        with db:
            (old,) = db.execute("select value from ItemTable where key = ?", (key,)).fetchone()
            value = text.encode("utf-16-le") if isinstance(old, bytes) else text
            db.execute("update ItemTable set value = ? where key = ?", (value, key))
    finally:
        db.close()


def stored_prefs(home):
    text = stored_value(home, PREFS_KEY)
    assert text is not None, f"nothing stored under {PREFS_KEY}"
    assert '"prefsRev":2' in text, text
    prefs = json.loads(text)
    assert isinstance(prefs, dict), text
    return prefs


def case_renders_the_control_panel(program, artifacts):
    with Desktop() as d:
        p, wid = start(d, program)
        path = os.path.join(artifacts, "e2e_panel_control_panel.png")
        width, height, deviation, colours, _ = settled_picture(d, wid, path)
        assert (width, height) == (460, 1020), (width, height)
        # The panel's dark page with its gold headings, text and controls: a
        # blank or flat view has one colour and no spread.
        assert deviation > 0.05 and colours > 64, (path, deviation, colours)
        # The selects in view (text colour, refinery method; the layout profile's
        # lies at the fold, below the places the status lines keep) are black
        # boxes whose chosen option reads clearly against them.
        shot = Picture(path)
        boxes = black_boxes(shot)
        assert len(boxes) >= 2, (path, boxes)
        for box in boxes:
            assert readable_text_pixels(shot, box) >= 20, (path, box)
        d.quit_by_tray(p)


def case_stores_the_current_prefs_revision(program, artifacts):
    with Desktop() as d:
        p, wid = start(d, program)
        settled_picture(d, wid, os.path.join(artifacts, "e2e_panel_prefs_revision.png"))
        # Quit at once: what the page stored at its start must not be lost.
        d.quit_by_tray(p)
        assert stored_prefs(d.home)["prefsRev"] == 2


def case_stored_prefs_survive_a_restart(program, artifacts):
    home = tempfile.mkdtemp(prefix="vdr-e2e-panel-home-")
    try:
        with Desktop(home=home) as d:
            p, wid = start(d, program)
            settled_picture(d, wid, os.path.join(artifacts, "e2e_panel_restart_first.png"))
            d.quit_by_tray(p)
        # Settings a user changed from the defaults, and a field the page does not
        # know: read back, the changes stay and the page writes the record anew.
        saved = dict(stored_prefs(home), compact=True, opacity=55, position="top-left", refineryCustomPct=40)
        store_value(home, PREFS_KEY, json.dumps(dict(saved, unknownField=1), separators=(",", ":")))
        with Desktop(home=home) as d:
            p, wid = start(d, program)
            settled_picture(d, wid, os.path.join(artifacts, "e2e_panel_restart_second.png"))
            d.quit_by_tray(p)
        assert stored_prefs(home) == saved, stored_value(home, PREFS_KEY)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def case_stored_prefs_survive_a_start_on_a_full_disk(program, artifacts):
    with full_disk.small_file_system() as mount:
        home = os.path.join(mount, "home")
        store = os.path.join(home, ".local", "share", APP_ID, "webdata", "localstorage", "vdr_app_0.localstorage")

        def start_and_quit(name):
            with Desktop(home=home) as d:
                p, wid = start(d, program)
                settled_picture(d, wid, os.path.join(artifacts, f"e2e_panel_full_disk_{name}.png"))
                d.quit_by_tray(p)
            full_disk.wait_until_let_go(store)

        start_and_quit("first")
        saved = dict(stored_prefs(home), compact=True, opacity=55, position="top-left")
        store_value(home, PREFS_KEY, json.dumps(saved, separators=(",", ":")))
        # A session on the saved settings; WebKit closes the store cleanly at its
        # end, which leaves it one file, its log played into it.
        start_and_quit("saved")
        with full_disk.filled(mount):
            start_and_quit("full")
        start_and_quit("room_again")
        assert stored_prefs(home) == saved, stored_value(home, PREFS_KEY)


def assert_drawn_dark(d, wid, picture):
    """The prompt wears the panel's dark face, not the toolkit's light one: most of
    the window inside its frame is near black."""
    g = d.geometry(wid)
    x, y = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])
    w, h = int(g["Width"]), int(g["Height"])
    shot = Picture(d.screen_shot(picture, x, y, w, h))
    dark = sum(1 for py in range(h) for px in range(w) if max(shot.at(px, py)) < 40)
    assert dark > 0.6 * w * h, f"{dark} of {w * h} pixels are dark"


def save_layout_as(d, program, name, picture=None):
    """Saves the layout under a new name through the control panel's Save as, the
    name typed into the prompt (which takes the keyboard by itself, as the user
    asked for it); the program is left running."""
    p = d.spawn([program], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=accessible_env(d.env))
    (panel,) = d.wait_for(lambda: d.windows(TITLE), what="the control panel window")
    # The layout section's buttons may lie below the fold, where a player scrolls
    # to them: pressed as the accessibility bus presses a control.
    d.wait_for(lambda: [n for n in find(page_nodes(d, TITLE), "push button", "Save as") if n.w > 0],
               timeout=40, what="the Save as button")
    assert press(d, TITLE, "push button", "Save as"), "the Save as button could not be pressed"
    (dialog,) = d.wait_for(lambda: [w for w in d.windows(TITLE) if w != panel], what="the layout name prompt")
    assert hex(int(panel)) in d.run(["xprop", "-id", dialog, "WM_TRANSIENT_FOR"])
    d.wait_for(lambda: d.run(["xdotool", "getwindowfocus"]).strip() == dialog, what="the prompt to take the keyboard")
    if picture:
        assert_drawn_dark(d, dialog, picture)
    d.run(["xdotool", "key", "ctrl+a"], check=True)
    d.run(["xdotool", "type", "--delay", "20", name], check=True)
    d.run(["xdotool", "key", "Return"], check=True)
    d.wait_for(lambda: any(label_of(n) == f"Saved layout \u201c{name}\u201d." for n in page_nodes(d, TITLE)),
               timeout=30, what="the page to save the named layout")
    return p


def case_save_as_asks_in_the_programs_own_dialog(program, artifacts):
    """The layout name is asked in a dialog titled with the program's name, over
    the control panel, and the page takes the name typed into it."""
    with Desktop() as d:
        d.quit_by_tray(save_layout_as(d, program, "Night run", os.path.join(artifacts, "e2e_panel_layout_name_prompt.png")))


def case_a_layout_saved_in_a_session_survives_a_start_on_a_full_disk(program, artifacts):
    with full_disk.small_file_system() as mount:
        home = os.path.join(mount, "home")
        store = os.path.join(home, ".local", "share", APP_ID, "webdata", "localstorage", "vdr_app_0.localstorage")
        with Desktop(home=home) as d:
            d.quit_by_tray(save_layout_as(d, program, "Night run"))
        full_disk.wait_until_let_go(store)
        with full_disk.filled(mount):
            with Desktop(home=home) as d:
                p, wid = start(d, program)
                settled_picture(d, wid, os.path.join(artifacts, "e2e_panel_full_disk_layout.png"))
                d.quit_by_tray(p)
            full_disk.wait_until_let_go(store)
        with Desktop(home=home) as d:
            p, wid = start(d, program)
            settled_picture(d, wid, os.path.join(artifacts, "e2e_panel_full_disk_layout_again.png"))
            d.quit_by_tray(p)
        layouts = json.loads(stored_value(home, "vdr.overlay.layout.v1"))
        assert "Night run" in [profile["name"] for profile in layouts["profiles"]], layouts

if __name__ == "__main__":
    os.makedirs(sys.argv[2], exist_ok=True)
    globals()["case_" + sys.argv[3]](sys.argv[1], sys.argv[2])
    print("1 passed, 0 failed")
