"""The mini map of the real program as the desktop tests and the benchmarks reach
it: the forced HUD's map thumbnails, the "Ops Map" window and what it paints."""
import os

from hud import painted, tab_band, tab_row
from pixels import Picture, near

TITLE = "Ops Map"


def corner(d, wid):
    g = d.geometry(wid)
    return int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])


def click(d, x, y):
    d.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)


def bluish(rgb):
    """The deck plans' blue lines and boxes; not the hangar tab's green lights,
    whose blue also stands well above their red."""
    r, g, b = rgb
    return b > 90 and b > r + 40 and b >= g


def first_thumbnail(picture, below):
    """The middle of the first thumbnail of the maps tab: the bluish picture in the
    left half of the HUD below its tab row; None while it is not drawn."""
    points = [(x, y) for y in range(below, picture.height, 2) for x in range(0, picture.width // 2, 2)
              if bluish(picture.at(x, y))]
    if len(points) < 50:
        return None
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def screen_shot(d, path, x, y, width, height):
    return Picture(d.screen_shot(path, x, y, width, height))


def shown_past_its_first_pixel(d, wid):
    """Whether the window shows more than the one pixel an overlay shows until its
    page has drawn: unshaped, or shaped to more than that pixel. Until then the
    screen there shows what lies below it, which pixel checks could take for it."""
    out = d.run(["xwininfo", "-id", str(wid), "-shape"])
    for line in out.splitlines():
        if "Window shape extents:" in line:
            size = line.split(":", 1)[1].split("+", 1)[0].strip()
            return size != "1x1"
    return "No window shape defined" in out


def shows_the_ring(picture):
    """The map page painted: the gold ring of its compass."""
    gold = sum(1 for y in range(picture.height) for x in range(0, picture.width, 2)
               if near(picture.at(x, y), (0xd4, 0xaf, 0x37), 50))
    return gold > 100


def shows_a_picture(picture):
    """A zone picture drawn inside the compass: its lines and labels, in a band clear
    of the title and the zoom label, where the empty view is a near-black gradient."""
    ink = sum(1 for y in range(110, 270, 2) for x in range(60, 320, 2) if max(picture.at(x, y)) > 60)
    return ink > 100


def open_from_thumbnail(d, hud, below, artifacts, timeout=20.0):
    """Clicks the first thumbnail of the maps tab; returns the shown map window."""
    x0, y0 = corner(d, hud)
    shot = os.path.join(artifacts, "e2e_minimap_hud_maps_tab.png")
    point = d.wait_for(lambda: painted(d, hud, shot) and first_thumbnail(Picture(shot), below),
                       what=f"a thumbnail in the maps tab ({shot})")
    click(d, x0 + point[0], y0 + point[1])
    return d.wait_for(lambda: d.windows(TITLE), timeout=timeout, what="the Ops Map window")[0]


def open_from_the_maps_tab(d, hud, artifacts):
    """Shows the forced HUD's maps tab and clicks its first thumbnail; returns the
    shown map window and the bottom row of the HUD's tab band."""
    x0, y0 = corner(d, hud)
    shot = os.path.join(artifacts, "e2e_minimap_hud.png")
    d.wait_for(lambda: painted(d, hud, shot) and len(tab_row(Picture(shot))) == 5,
               what=f"the HUD's tab row ({shot})")
    picture = Picture(shot)
    top, bottom = tab_band(picture)
    left, right = tab_row(picture)[1]  # "CZ Maps", after "Hangar"
    tab_shot = os.path.join(artifacts, "e2e_minimap_hud_maps_tab.png")

    def maps_tab_shown():
        # The HUD may still be settling when first clicked: click until it shows.
        click(d, x0 + (left + right) // 2, y0 + (top + bottom) // 2)
        return painted(d, hud, tab_shot) and first_thumbnail(Picture(tab_shot), bottom + 1)

    d.wait_for(maps_tab_shown, what=f"the maps tab ({tab_shot})")
    return open_from_thumbnail(d, hud, bottom + 1, artifacts), bottom
