"""Pixels of a screenshot, for checks of what the user really sees: the picture is
read whole through ImageMagick as 8-bit RGB."""
import subprocess


class Picture:
    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                              timeout=30, check=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, timeout=30,
                                  check=True).stdout
        assert len(self.rgb) == self.width * self.height * 3, (path, len(self.rgb))

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])


def luminance(rgb):
    """Relative luminance of an sRGB colour, 0 (black) to 1 (white)."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """Contrast ratio of two colours, 1 (the same) to 21 (black on white)."""
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def readable_text_pixels(picture, box):
    """How many pixels inside the box, left of a drop-down's drawn arrow, stand out
    from the box's own colour (its top left pixel) as readable text does
    (contrast ratio at least 4.5)."""
    left, top, right, bottom = box
    ground = picture.at(left, top)
    return sum(1 for y in range(top, bottom + 1) for x in range(left, right - 24)
               if contrast(picture.at(x, y), ground) >= 4.5)


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))
