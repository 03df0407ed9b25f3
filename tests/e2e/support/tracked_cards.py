"""The tracked-cards file as the program keeps it under a desktop's home folder."""
import json
import os

from stored_prefs import APP_ID


def cards_file(home):
    return os.path.join(home, ".local", "share", APP_ID, "crafting-tracked.json")


def stored_cards(home):
    """The cards the file holds, or None while it is missing or not yet whole."""
    try:
        with open(cards_file(home)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None
