#!/usr/bin/python3
"""The program as installed: `cmake --install` into a staging prefix puts the
executable, the desktop entry, the icon at each size and the AppStream metadata
in place, the entry and the metadata pass Debian's validators, and the program
the entry starts opens its control panel under Xvfb, its windows of the class
the entry names.

usage: install_test.py BUILD_DIR"""
import configparser
import json
import os
import shlex
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e", "support"))
from desktop import Desktop, limit  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
with open(os.path.join(HERE, "..", "..", "config", "app.json")) as f:
    APP = json.load(f)
ID = APP["identifier"]
TITLE = APP["productName"]
ICON_SIDES = (32, 128, 256)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is no PNG"
    return struct.unpack(">II", head[16:24])


def validate(argv):
    out = subprocess.run(argv, capture_output=True, text=True)
    assert out.returncode == 0, f"{argv} found faults:\n{out.stdout}{out.stderr}"


def window_class(d, wid):
    # WM_CLASS(STRING) = "instance", "class"
    line = d.run(["xprop", "-id", wid, "WM_CLASS"])
    return [part.strip().strip('"') for part in line.split("=", 1)[1].split(",")]


with tempfile.TemporaryDirectory(prefix="vdr-install-") as prefix:
    out = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True)
    assert out.returncode == 0, f"install failed:\n{out.stdout}{out.stderr}"
    share = os.path.join(prefix, "share")
    entry_file = os.path.join(share, "applications", ID + ".desktop")
    metainfo = os.path.join(share, "metainfo", ID + ".metainfo.xml")
    validate(["desktop-file-validate", entry_file])
    validate(["appstreamcli", "validate", "--no-net", metainfo])

    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(entry_file)
    entry = parser["Desktop Entry"]
    assert entry["Name"] == TITLE, dict(entry)
    for side in ICON_SIDES:
        icon = os.path.join(share, "icons", "hicolor", f"{side}x{side}", "apps", entry["Icon"] + ".png")
        assert png_size(icon) == (side, side), (icon, png_size(icon))
    with open(metainfo) as f:
        assert f"<launchable type=\"desktop-id\">{ID}.desktop</launchable>" in f.read()

    # Started as a desktop starts an entry: its Exec line, looked up on the PATH.
    argv = shlex.split(entry["Exec"])
    bin_dir = os.path.join(prefix, "bin")
    assert os.access(os.path.join(bin_dir, argv[0]), os.X_OK), os.listdir(bin_dir)
    with Desktop() as d:
        env = dict(d.env, PATH=bin_dir + os.pathsep + d.env.get("PATH", os.defpath))
        p = d.spawn(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        wid = d.wait_for(lambda: d.windows(TITLE), what="the installed program's control panel")[0]
        assert window_class(d, wid)[1] == entry["StartupWMClass"], (window_class(d, wid), dict(entry))
        d.quit_by_tray(p)
print(f"installed, valid and started from {entry_file}")
