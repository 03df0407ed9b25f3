"""The control panel's settings record as the page keeps it in WebKit's local
storage (values as UTF-16 blobs): read, also while the program runs, and changed
while it does not."""
import contextlib
import json
import os
import sqlite3

APP_ID = "com.tenmark.voidreach-overlays"
PREFS_KEY = "vdr.overlay.prefs.v1"


def _storage_files(home):
    folder = os.path.join(home, ".local", "share", APP_ID, "webdata", "localstorage")
    try:
        return [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".localstorage")]
    except OSError:
        return []


def prefs_stored(home):
    """Whether the one storage file holds the settings record yet."""
    files = _storage_files(home)
    if len(files) != 1:
        return False
    try:
        with sqlite3.connect(f"file:{files[0]}?mode=ro", uri=True) as db:
            return db.execute("select 1 from ItemTable where key = ?", (PREFS_KEY,)).fetchone() is not None
    except sqlite3.Error:
        return False


def change_prefs(home, **changes):
    """Merges the changes over the stored settings record, in its own encoding."""
    (path,) = _storage_files(home)
    db = sqlite3.connect(path)
    try:
        with db:
            (old,) = db.execute("select value from ItemTable where key = ?", (PREFS_KEY,)).fetchone()
            prefs = json.loads(old.decode("utf-16-le") if isinstance(old, bytes) else old)
            prefs.update(changes)
            text = json.dumps(prefs, separators=(",", ":"))
            db.execute("update ItemTable set value = ? where key = ?",
                       (text.encode("utf-16-le") if isinstance(old, bytes) else text, PREFS_KEY))
    finally:
        db.close()


def prefs_in(path):
    """The settings record that the storage file at path (the store or its copy)
    holds, or None while it holds none or cannot be read."""
    try:
        with contextlib.closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True)) as db:
            row = db.execute("select value from ItemTable where key = ?", (PREFS_KEY,)).fetchone()
    except sqlite3.Error:
        return None
    if row is None:
        return None
    value = row[0]
    return json.loads(value.decode("utf-16-le") if isinstance(value, bytes) else value)
