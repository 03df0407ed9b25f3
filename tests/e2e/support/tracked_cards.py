"""The tracked-cards file as the program keeps it under a desktop's home folder."""
import json
import os

from stored_prefs import APP_ID

# The window that shows the tracked cards.
TRACKER_TITLE = "Crafting Tracked"


def cards_file(home):
    return os.path.join(home, ".local", "share", APP_ID, "crafting-tracked.json")


def stored_cards(home):
    """The cards the file holds, or None while it is missing or not yet whole."""
    try:
        with open(cards_file(home)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


# One tracked recipe with one of its two materials ticked, as the tests and the
# benchmarks seed the file.
CARDS = [{
    "trackId": "ballast:1:abcde", "recipeId": "ballast", "name": "Ballast", "craftTimeSec": 90, "qty": 2,
    "overlayVisible": True,
    "mats": [
        {"name": "Iron", "amount": 2, "unit": "SCU", "obtain": "", "done": False},
        {"name": "Tin", "amount": 4, "unit": "SCU", "obtain": "", "done": True},
    ],
}]


def seed_cards(home):
    """Writes CARDS as the file, before the program starts."""
    os.makedirs(os.path.dirname(cards_file(home)), exist_ok=True)
    with open(cards_file(home), "w") as f:
        json.dump(CARDS, f)


def material_lines(picture):
    """The rows that hold material text: near-white and neutral pixels, which
    only the material lines are drawn in (titles are gold, the tip is dimmer).
    Returns the first such pixel of each run of rows as (x, y)."""
    rows = []
    for y in range(picture.height):
        for x in range(picture.width):
            r, g, b = picture.at(x, y)
            if min(r, g, b) >= 215 and max(r, g, b) - min(r, g, b) <= 12:
                if not rows or y - rows[-1][1] > 3:
                    rows.append((x, y))
                break
    return rows
