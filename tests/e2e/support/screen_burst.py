"""Bursts of screenshots of a window's rectangle, 100 ms apart, for what a user
sees while a window comes up: each frame is read from the screen (a see-through
window over what lies below), shrunk and summed up as the shares of its pixels
in a few colours."""
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf  # noqa: E402

from desktop import limit  # noqa: E402

PERIOD = 0.1
# Every fourth pixel each way: a slab of one colour shows as well as in the whole.
STEP = 4
BLACK = (0, 0, 0)
# GTK's default theme paints a window's background in this grey.
THEME_GREY = (0xF6, 0xF5, 0xF4)


class Frame:
    def __init__(self, at, rect, pixbuf):
        self.at, self.rect, self.pixbuf = at, rect, pixbuf
        data, stride, n = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
        width, height = pixbuf.get_width(), pixbuf.get_height()
        rows = [data[y * stride:y * stride + width * n] for y in range(height)]
        whole = b"".join(rows)
        self.count = width * height
        self.channels = [whole[c::n] for c in range(3)]

    def share(self, colour, tolerance=0):
        """The share of its pixels within tolerance of the colour in every channel:
        each channel becomes a mask of one bit a pixel, and the masks are ANDed."""
        mask = -1
        for channel, value in zip(self.channels, colour):
            table = bytes(1 if abs(v - value) <= tolerance else 0 for v in range(256))
            mask &= int.from_bytes(channel.translate(table), "big")
        # Each pixel is one byte of the masks: its lowest bit is its match.
        return bin(mask).count("1") / max(1, self.count)

    def save(self, path):
        self.pixbuf.savev(path, "png", [], [])


class Screen:
    """The display's screen, read by this process itself: a shot takes a few
    milliseconds where a screenshot program takes a tenth of a second."""

    def __init__(self, display_name):
        self.display = Gdk.Display.open(display_name)
        assert self.display, display_name
        self.root = self.display.get_default_screen().get_root_window()

    def frame(self, rect):
        x, y, width, height = rect
        shot = Gdk.pixbuf_get_from_window(self.root, x, y, width, height)
        small = shot.scale_simple(max(1, width // STEP), max(1, height // STEP), GdkPixbuf.InterpType.NEAREST)
        return Frame(time.time(), rect, small)


def burst(screen, rect_now, done, timeout, what="the window"):
    """Frames PERIOD apart from now: each of the rectangle that rect_now() gives
    (None while the window is not on screen, which takes no frame), until
    done(frames) holds; fails when it does not within the limit of timeout."""
    frames, end = [], time.time() + limit(timeout)
    while time.time() < end:
        started = time.time()
        rect = rect_now()
        if rect:
            frames.append(screen.frame(rect))
            if done(frames):
                return frames
        time.sleep(max(0.0, PERIOD - (time.time() - started)))
    raise AssertionError(f"the burst of {what} did not end within {limit(timeout):g} s ({len(frames)} frames)")
