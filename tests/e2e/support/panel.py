"""The control panel of the real program, as the desktop tests start it and read
it: its window and a screenshot of its page once it has painted and settled."""
import subprocess
import time

TITLE = "Voidreach Divirura"


def start(d, program):
    p = d.spawn([program], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    found = d.wait_for(lambda: d.windows(TITLE) or p.poll() is not None, what="the control panel window")
    assert p.poll() is None, f"the program ended with {p.returncode}: {p.stderr.read()}"
    return p, found[0]


def picture(d, wid, path):
    """Width, height, standard deviation, colour count and pixel hash of a
    screenshot of the window, saved to path; None while it cannot be taken."""
    shot = subprocess.run(["import", "-silent", "-window", wid, "png:" + path], env=d.env, capture_output=True,
                          timeout=30)
    if shot.returncode != 0:
        return None
    out = subprocess.run(["identify", "-format", "%w %h %[fx:standard_deviation] %k %#", path],
                         capture_output=True, text=True, timeout=30).stdout.split()
    return int(out[0]), int(out[1]), float(out[2]), int(out[3]), out[4]


def settled_picture(d, wid, path):
    """A screenshot of the page once it has painted and then stopped changing: by
    then the page's start-up script has run and filled the form."""
    last = [None]

    def settled():
        time.sleep(0.5)
        now = picture(d, wid, path)
        was, last[0] = last[0], now
        return now if now and now[2] > 0 and was and was[4] == now[4] else None

    return d.wait_for(settled, timeout=40, what="the control panel to paint and settle")


def black_boxes(picture, min_width=100, min_height=14):
    """The rectangles (left, top, right, bottom) of pure black at least
    min_width x min_height: on the panel's near-black page only the selects
    and the key field are drawn in pure black."""
    boxes = []
    open_boxes = []
    for y in range(picture.height):
        runs, x = [], 0
        while x < picture.width:
            if picture.at(x, y) == (0, 0, 0):
                start = x
                while x < picture.width and picture.at(x, y) == (0, 0, 0):
                    x += 1
                if x - start >= min_width:
                    runs.append((start, x - 1))
            x += 1
        still = []
        for run in runs:
            box = next((b for b in open_boxes if b[0] <= run[1] and run[0] <= b[2]), None)
            if box:
                open_boxes.remove(box)
                still.append([min(box[0], run[0]), box[1], max(box[2], run[1]), y])
            else:
                still.append([run[0], y, run[1], y])
        boxes += open_boxes
        open_boxes = still
    boxes += open_boxes
    return [tuple(b) for b in boxes if b[3] - b[1] + 1 >= min_height]
