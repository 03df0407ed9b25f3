#!/usr/bin/env python3
"""Draws the zone-map pictures served under web/maps/: abstract deck plans of the
contested zones (rooms, corridors, keycard terminals and compboard tablets at the
places the HUD's timers name), a compass and a scale bar, and the two placeholder
SVGs with their shared copies. Every picture is our own drawing; nothing is read from
anywhere else.

The plans are laid out by a seeded random generator and drawn by ImageMagick (`convert`,
which also writes the WebP files), so the same script and the same ImageMagick write the
same files. The results are checked in: the front-end build only copies them.

usage: tools/make-maps.py [output folder]   (default web/maps)
"""
import random
import shutil
import subprocess
import sys
from pathlib import Path

FONT = "DejaVu-Sans"
FONT_BOLD = "DejaVu-Sans-Bold"
WEBP_QUALITY = "80"
# Twice the width of a grid cell, for screens at twice the density.
THUMB_WIDTH = 544
# The mini map draws a plan at 35 % when it opens: a copy at half the width still
# has a picture pixel for each screen pixel there, in a quarter of the memory.
HALF = 2

# file, size, seed, palette, zone caption, markers: (kind, label)
#   kinds: "key" blue keycard terminal, "red" red keycard, "print" keycard printer,
#   "tab" compboard tablet, "poi" another place worth a label
MAPS = [
    {
        "file": "checkmate.webp",
        "size": (4096, 2859),
        "seed": 1101,
        "grid": (6, 4),
        "palette": {"bg": ("#0f1b28", "#04070c"), "room": "#12324a", "edge": "#4fc3e8", "hall": "#0d2233"},
        "caption": "CHECKMATE",
        "sub": "STATION DECK PLAN · TESKEL",
        "markers": [("key", "TERMINAL 1"), ("key", "TERMINAL 2"), ("key", "TERMINAL 3"),
                    ("tab", "TABLET 1"), ("tab", "TABLET 2"), ("tab", "TABLET 3"), ("poi", "HANGAR")],
    },
    {
        "file": "orb.webp",
        "size": (4096, 2859),
        "seed": 2207,
        "grid": (6, 4),
        "palette": {"bg": ("#0f2420", "#030807"), "room": "#12403a", "edge": "#5fe0c0", "hall": "#0c2a25"},
        "caption": "ORBITUARY",
        "sub": "STATION DECK PLAN · AUBREL",
        "markers": [("key", "TERMINAL 1"), ("key", "TERMINAL 2"), ("tab", "TABLET 4"), ("tab", "TABLET 7"),
                    ("poi", "MED BAY"), ("poi", "DOCKS")],
    },
    {
        "file": "ruin.webp",
        "size": (4096, 2859),
        "seed": 3313,
        "grid": (7, 4),
        "palette": {"bg": ("#241a0e", "#080503"), "room": "#4a3114", "edge": "#f0a040", "hall": "#2e2010"},
        "caption": "RUIN STATION",
        "sub": "STATION DECK PLAN · HALVERN",
        "markers": [("print", "THE CRYPT"), ("print", "THE LAST RESORT"), ("print", "THE WASTELAND"),
                    ("tab", "TABLET 5"), ("tab", "TABLET 6"), ("poi", "GHOST ARENA VAULT")],
    },
    {
        "file": "superv.webp",
        "size": (1080, 1033),
        "seed": 4421,
        "grid": (3, 3),
        "palette": {"bg": ("#22121a", "#070306"), "room": "#48202e", "edge": "#ff6a6a", "hall": "#2c1520"},
        "caption": "SUPERVISOR OUTPOSTS",
        "sub": "TOLV-WARDNEX",
        "markers": [("red", "-3-4"), ("red", "-3-5"), ("poi", "OUTPOST A"), ("poi", "OUTPOST B")],
    },
    {
        "file": "exec.webp",
        "size": (1080, 1033),
        "seed": 5531,
        "grid": (3, 3),
        "palette": {"bg": ("#1a1428", "#05030a"), "room": "#33275a", "edge": "#b898ff", "hall": "#211a38"},
        "caption": "EXECUTIVE HANGAR",
        "sub": "TOLV-LOFTBAY APPROACH",
        "markers": [("poi", "HANGAR BAY"), ("poi", "LANDING PAD"), ("poi", "SECURITY")],
        "bay": True,
    },
]

MARKER_COLOURS = {"key": "#4aa8ff", "red": "#ff4a4a", "print": "#7fd0ff", "tab": "#ffc14d", "poi": "#f5efdf"}

PLACEHOLDER_CZ = """<svg xmlns="http://www.w3.org/2000/svg" width="960" height="540" viewBox="0 0 960 540">
  <defs>
    <linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#0b1a33"/>
      <stop offset="1" stop-color="#040a16"/>
    </linearGradient>
  </defs>
  <rect width="960" height="540" fill="url(#g)"/>
  <rect x="24" y="24" width="912" height="492" rx="14" fill="none" stroke="#3fd2ff" stroke-opacity="0.55" stroke-width="2"/>
  <circle cx="300" cy="210" r="10" fill="#3fd2ff" fill-opacity="0.18"/>
  <circle cx="480" cy="170" r="10" fill="#3fd2ff" fill-opacity="0.18"/>
  <circle cx="660" cy="210" r="10" fill="#3fd2ff" fill-opacity="0.18"/>
  <text x="480" y="290" fill="#bfefff" font-family="Segoe UI, system-ui, sans-serif" font-size="34" font-weight="700" letter-spacing="4" text-anchor="middle">CZ OVERVIEW MAP PLACEHOLDER</text>
  <text x="480" y="336" fill="#7fa9c4" font-family="Segoe UI, system-ui, sans-serif" font-size="18" text-anchor="middle">Community map images welcome: send us yours to replace this picture.</text>
</svg>
"""

PLACEHOLDER_EXEC = """<svg xmlns="http://www.w3.org/2000/svg" width="960" height="540" viewBox="0 0 960 540">
  <defs>
    <linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#1f0f33"/>
      <stop offset="1" stop-color="#0a0416"/>
    </linearGradient>
  </defs>
  <rect width="960" height="540" fill="url(#g)"/>
  <rect x="24" y="24" width="912" height="492" rx="14" fill="none" stroke="#b898ff" stroke-opacity="0.55" stroke-width="2"/>
  <polygon points="480,130 560,250 400,250" fill="none" stroke="#b898ff" stroke-opacity="0.7" stroke-width="3"/>
  <text x="480" y="320" fill="#e4d8ff" font-family="Segoe UI, system-ui, sans-serif" font-size="32" font-weight="700" letter-spacing="4" text-anchor="middle">EXEC HANGAR APPROACH PLACEHOLDER</text>
</svg>
"""

# The overview placeholder is served under these names too, and the approach
# placeholder under its short name.
SVG_FILES = {
    "placeholder-cz-overview.svg": PLACEHOLDER_CZ,
    "checkmate.svg": PLACEHOLDER_CZ,
    "orb.svg": PLACEHOLDER_CZ,
    "ruin.svg": PLACEHOLDER_CZ,
    "superv.svg": PLACEHOLDER_CZ,
    "placeholder-exec-approach.svg": PLACEHOLDER_EXEC,
    "exec.svg": PLACEHOLDER_EXEC,
}


def quote(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


class Plan:
    """Collects MVG drawing commands for one picture."""

    def __init__(self):
        self.lines = []

    def add(self, *parts):
        self.lines.append(" ".join(str(p) for p in parts))

    def text(self, x, y, words, size, colour, font=FONT, opacity=1.0, anchor="west"):
        self.add("push graphic-context")
        self.add("font", quote(font), "font-size", size, "fill", quote(colour), "fill-opacity", opacity,
                 "stroke", "none", "gravity", "NorthWest")
        if anchor == "middle":
            self.add("text-anchor", "middle")
        self.add("text", f"{x:.0f},{y:.0f}", quote(words))
        self.add("pop graphic-context")


def layout_rooms(rng, width, height, cols, rows, margin):
    """One room per grid cell (a few cells stay empty), each a jittered rectangle."""
    cell_w = (width - 2 * margin) / cols
    cell_h = (height - 2 * margin) / rows
    rooms = {}
    for r in range(rows):
        for c in range(cols):
            if rng.random() < 0.12 and (r, c) not in ((0, 0), (rows - 1, cols - 1)):
                continue
            w = cell_w * rng.uniform(0.45, 0.78)
            h = cell_h * rng.uniform(0.42, 0.74)
            x = margin + c * cell_w + rng.uniform(0.08, 0.92) * (cell_w - w)
            y = margin + r * cell_h + rng.uniform(0.08, 0.92) * (cell_h - h)
            rooms[(r, c)] = (x, y, x + w, y + h)
    return rooms


def corridors(rng, rooms, cols, rows):
    """Links along each row, plus at least one link between neighbouring rows."""
    links = []
    for r in range(rows):
        row = [rooms[(r, c)] for c in range(cols) if (r, c) in rooms]
        links += list(zip(row, row[1:]))
    for r in range(rows - 1):
        pairs = [(rooms[(r, c)], rooms[(r + 1, c)]) for c in range(cols) if (r, c) in rooms and (r + 1, c) in rooms]
        if not pairs:
            continue
        rng.shuffle(pairs)
        links += pairs[: max(1, len(pairs) // 2)]
    return links


def centre(room):
    return ((room[0] + room[2]) / 2, (room[1] + room[3]) / 2)


def draw_marker(plan, kind, x, y, size, label, rng):
    colour = MARKER_COLOURS[kind]
    s = size
    plan.add("push graphic-context")
    plan.add("stroke", quote(colour), "stroke-width", max(2, s / 6), "fill", quote(colour), "fill-opacity", 0.28)
    if kind in ("key", "red"):
        plan.add("polygon", f"{x:.0f},{y - s:.0f} {x + s:.0f},{y:.0f} {x:.0f},{y + s:.0f} {x - s:.0f},{y:.0f}")
    elif kind == "print":
        plan.add("polygon", f"{x:.0f},{y - s:.0f} {x + s:.0f},{y + s * 0.8:.0f} {x - s:.0f},{y + s * 0.8:.0f}")
    elif kind == "tab":
        plan.add("rectangle", f"{x - s * 0.8:.0f},{y - s * 0.8:.0f} {x + s * 0.8:.0f},{y + s * 0.8:.0f}")
    else:
        plan.add("circle", f"{x:.0f},{y:.0f} {x + s * 0.7:.0f},{y:.0f}")
    plan.add("pop graphic-context")
    plan.text(x + s * 1.5, y - s * 0.75, label, max(12, s * 1.1), colour, font=FONT_BOLD, opacity=0.95)


def draw_compass(plan, x, y, r, colour):
    plan.add("push graphic-context")
    plan.add("stroke", quote(colour), "stroke-width", max(2, r / 20), "fill", "none", "stroke-opacity", 0.7)
    plan.add("circle", f"{x:.0f},{y:.0f} {x + r:.0f},{y:.0f}")
    plan.add("fill", quote(colour), "fill-opacity", 0.55)
    plan.add("polygon", f"{x:.0f},{y - r * 0.9:.0f} {x + r * 0.18:.0f},{y:.0f} {x:.0f},{y + r * 0.9:.0f} {x - r * 0.18:.0f},{y:.0f}")
    plan.add("pop graphic-context")
    plan.text(x, y - r * 1.45, "N", r * 0.4, colour, font=FONT_BOLD, opacity=0.85, anchor="middle")


def map_plan(zone):
    width, height = zone["size"]
    pal = zone["palette"]
    rng = random.Random(zone["seed"])
    unit = width / 4096 if width > 2000 else width / 1400
    plan = Plan()
    plan.add("viewbox", 0, 0, width, height)

    # Faint survey grid.
    step = max(32, round(128 * unit)) if width > 2000 else 54
    plan.add("push graphic-context")
    plan.add("stroke", quote(pal["edge"]), "stroke-opacity", 0.07, "stroke-width", 1)
    for gx in range(0, width, step):
        plan.add("line", f"{gx},0 {gx},{height}")
    for gy in range(0, height, step):
        plan.add("line", f"0,{gy} {width},{gy}")
    plan.add("pop graphic-context")

    cols, rows = zone["grid"]
    margin = round(220 * unit) if width > 2000 else 120
    rooms = layout_rooms(rng, width, height, cols, rows, margin)
    hall_w = max(10, round(46 * unit))

    plan.add("push graphic-context")
    plan.add("stroke", quote(pal["hall"]), "stroke-width", hall_w, "stroke-linecap", "square", "fill", "none")
    for a, b in corridors(rng, rooms, cols, rows):
        (ax, ay), (bx, by) = centre(a), centre(b)
        plan.add("polyline", f"{ax:.0f},{ay:.0f} {bx:.0f},{ay:.0f} {bx:.0f},{by:.0f}")
    plan.add("stroke", quote(pal["edge"]), "stroke-opacity", 0.25, "stroke-width", max(2, hall_w // 8),
             "stroke-dasharray", hall_w, hall_w // 2)
    for a, b in corridors(random.Random(zone["seed"]), rooms, cols, rows):
        (ax, ay), (bx, by) = centre(a), centre(b)
        plan.add("polyline", f"{ax:.0f},{ay:.0f} {bx:.0f},{ay:.0f} {bx:.0f},{by:.0f}")
    plan.add("pop graphic-context")

    edge_w = max(3, round(7 * unit))
    corner = round(26 * unit) if width > 2000 else 14
    plan.add("push graphic-context")
    plan.add("fill", quote(pal["room"]), "fill-opacity", 0.82, "stroke", quote(pal["edge"]), "stroke-width", edge_w,
             "stroke-opacity", 0.85)
    for x0, y0, x1, y1 in rooms.values():
        plan.add("roundrectangle", f"{x0:.0f},{y0:.0f} {x1:.0f},{y1:.0f} {corner},{corner}")
    plan.add("pop graphic-context")

    # Inner partitions give the rooms some structure.
    plan.add("push graphic-context")
    plan.add("stroke", quote(pal["edge"]), "stroke-opacity", 0.3, "stroke-width", max(2, edge_w // 2), "fill", "none")
    for x0, y0, x1, y1 in rooms.values():
        if rng.random() < 0.5:
            sx = x0 + (x1 - x0) * rng.uniform(0.3, 0.7)
            plan.add("line", f"{sx:.0f},{y0 + corner:.0f} {sx:.0f},{y1 - corner:.0f}")
        else:
            sy = y0 + (y1 - y0) * rng.uniform(0.3, 0.7)
            plan.add("line", f"{x0 + corner:.0f},{sy:.0f} {x1 - corner:.0f},{sy:.0f}")
    plan.add("pop graphic-context")

    if zone.get("bay"):
        bx0, by0, bx1, by1 = width * 0.3, height * 0.38, width * 0.7, height * 0.62
        plan.add("push graphic-context")
        plan.add("fill", quote(pal["room"]), "stroke", quote(pal["edge"]), "stroke-width", edge_w * 1.6)
        plan.add("roundrectangle", f"{bx0:.0f},{by0:.0f} {bx1:.0f},{by1:.0f} 10,10")
        plan.add("stroke-dasharray", 18, 12, "fill", "none", "stroke-opacity", 0.6)
        plan.add("line", f"{width * 0.5:.0f},{by1:.0f} {width * 0.5:.0f},{height - 30:.0f}")
        plan.add("pop graphic-context")

    marker_size = max(12, round(30 * unit)) if width > 2000 else 14
    spots = list(rooms.values())
    rng.shuffle(spots)
    for (kind, label), room in zip(zone["markers"], spots):
        x0, y0, x1, y1 = room
        x = x0 + (x1 - x0) * rng.uniform(0.25, 0.55)
        y = y0 + (y1 - y0) * rng.uniform(0.35, 0.7)
        draw_marker(plan, kind, x, y, marker_size, label, rng)

    # Caption, compass and scale bar.
    cap = round(96 * unit) if width > 2000 else 40
    plan.text(margin * 0.45, margin * 0.18, zone["caption"], cap, pal["edge"], font=FONT_BOLD, opacity=0.5)
    plan.text(margin * 0.45, margin * 0.18 + cap * 1.25, zone["sub"], cap * 0.42, pal["edge"], opacity=0.45)
    r = round(90 * unit) if width > 2000 else 38
    draw_compass(plan, width - margin * 0.6, margin * 0.95, r, pal["edge"])
    sx, sy = margin * 0.45, height - margin * 0.35
    bar = round(400 * unit) if width > 2000 else 160
    plan.add("push graphic-context")
    plan.add("stroke", quote(pal["edge"]), "stroke-width", max(2, edge_w // 2), "stroke-opacity", 0.6, "fill", "none")
    plan.add("polyline", f"{sx:.0f},{sy - 10:.0f} {sx:.0f},{sy:.0f} {sx + bar:.0f},{sy:.0f} {sx + bar:.0f},{sy - 10:.0f}")
    plan.add("pop graphic-context")
    plan.text(sx + bar + 12, sy - cap * 0.45, "100 m", cap * 0.35, pal["edge"], opacity=0.6)
    return plan


WEBP_OUTPUT = ["-strip", "-define", "webp:method=6", "-quality", WEBP_QUALITY]


def thumb_name(file):
    return file.removesuffix(".webp") + "-thumb.webp"


def half_name(file):
    return file.removesuffix(".webp") + "-half.webp"


def render(zone, out, convert):
    width, height = zone["size"]
    top, bottom = zone["palette"]["bg"]
    plan = map_plan(zone)
    full = out / zone["file"]
    # The plan goes in as one argument: the usual ImageMagick policy refuses "@file".
    subprocess.run(
        [convert, "-size", f"{width}x{height}", f"radial-gradient:{top}-{bottom}",
         "-draw", "\n".join(plan.lines), *WEBP_OUTPUT, str(full)],
        check=True,
    )
    # Made from the file just written, so the copies show what the full picture shows.
    for name, copy_width in ((thumb_name(zone["file"]), THUMB_WIDTH), (half_name(zone["file"]), width // HALF)):
        subprocess.run([convert, str(full), "-resize", f"{copy_width}x", *WEBP_OUTPUT, str(out / name)], check=True)


def main():
    default = Path(__file__).resolve().parent.parent / "web" / "maps"
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    out.mkdir(parents=True, exist_ok=True)
    convert = shutil.which("convert")
    if not convert:
        sys.exit("make-maps: ImageMagick's convert is missing (scripts/setup.sh installs it)")
    for zone in MAPS:
        render(zone, out, convert)
    for name, text in SVG_FILES.items():
        (out / name).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
