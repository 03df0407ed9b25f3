#!/usr/bin/python3
"""The recipe window of the real program under Xvfb: the forced HUD's "Open
recipe search" opens "Crafting Recipes" centred, on top and outside the
taskbar, with the catalogue's header and filter drop-downs whose text reads
against their face; a search typed once the field has the keyboard, with
Enter, shows its matches; Add puts the card in the tracked list and the
tracked-cards file, and after a restart the window shows it again. A refinery
method chosen in the control panel gives the same raw needs, after a restart,
in the tracker, the HUD's crafting tab and the recipe window first opened then.

usage: crafting_test.py PROGRAM CASE ARTIFACTS (the folder for kept screenshots)"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from desktop import Desktop  # noqa: E402
from hud import TITLE as HUD_TITLE, flag_lines  # noqa: E402
from page_view import accessible_env, click, find, label_of, page_nodes  # noqa: E402
from pixels import Picture, near, readable_text_pixels  # noqa: E402
from stored_prefs import change_prefs, prefs_stored  # noqa: E402
from tracked_cards import TRACKER_TITLE, cards_file, seed_cards, stored_cards  # noqa: E402

TITLE = "Crafting Recipes"
PANEL = "Voidreach Divirura"
CATALOGUE = os.path.join(HERE, "..", "..", "..", "web", "crafting", "recipes.json")
# 1280 x 900 centred on the 1920 x 1080 screen at 96 DPI.
GEOMETRY = {"Absolute upper-left X": "320", "Absolute upper-left Y": "90", "Width": "1280", "Height": "900",
            "Map State": "IsViewable"}
CARD = (0x1a, 0x1a, 0x1d)
BACKGROUND = (0x0a, 0x0a, 0x0a)
# One word of three catalogue names: every name that holds it matches, no other.
QUERY = "drath"


def catalogue():
    with open(CATALOGUE) as f:
        return json.load(f)


def start(d, env):
    p = d.spawn([sys.argv[1]], env=accessible_env(env), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                text=True)
    d.wait_for(lambda: d.windows(PANEL) or p.poll() is not None, what="the control panel window")
    assert p.poll() is None, f"the program ended with {p.returncode}: {p.stderr.read()}"
    return p


def corner(d, wid):
    g = d.geometry(wid)
    return int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])


def shown_node(d, title, role, label):
    """The first node of that role and label in the window's page once it is laid out."""
    return d.wait_for(lambda: [n for n in find(page_nodes(d, title), role, label) if n.w > 0 and n.h > 0],
                      what=f'the {role} "{label}" in "{title}"')[0]


def screenshot(d, wid, name):
    path = os.path.join(sys.argv[3], name)
    os.makedirs(sys.argv[3], exist_ok=True)
    subprocess.run(["import", "-silent", "-window", wid, "png:" + path], env=d.env, capture_output=True,
                   timeout=30, check=True)
    return Picture(path)


def on_card(picture, node):
    """Whether the pixels left of the node show a card's fill (the window is
    drawn at the control panel's opacity over black, hence the tolerance)."""
    return near(picture.at(node.x - 6, node.y + node.h // 2), CARD, 6)


def open_from_the_hud(d, hud):
    at = corner(d, hud)
    click(d, at, shown_node(d, HUD_TITLE, "push button", "Crafting"))
    click(d, at, shown_node(d, HUD_TITLE, "push button", "Open recipe search"))
    return d.wait_for(lambda: d.windows(TITLE), timeout=5.0, what="the recipe window")[0]


def assert_on_top_outside_the_taskbar(d, wid):
    state = d.run(["xprop", "-id", wid, "_NET_WM_STATE"])
    assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state


def has_the_keyboard(d, wid, role, label):
    """Whether keys typed now reach that node: the window has the input focus and
    the node the page's."""
    return (d.run(["xdotool", "getwindowfocus"]).strip() == wid
            and any(n.focused for n in find(page_nodes(d, TITLE), role, label)))


def face(node):
    """A drop-down's face inside its border and rounded corners."""
    return node.x + 4, node.y + 4, node.x + node.w - 5, node.y + node.h - 5


def add_buttons(nodes):
    return [n for n in find(nodes, "push button", "Add") if n.w > 0]


def case_the_hud_opens_the_recipe_window_and_an_added_card_outlasts_a_restart():
    data = catalogue()
    matches = sorted(r["name"] for r in data["recipes"] if QUERY in r["name"].lower())
    assert 1 < len(matches) < 4, f"the query matches one row of cards: {matches}"
    with Desktop() as d:
        p = start(d, dict(d.env, VDR_FORCE_HUD="1"))
        hud = d.wait_for(lambda: d.windows(HUD_TITLE), timeout=10.0, what="the forced HUD")[0]
        d.wait_for(lambda: flag_lines(d), what="the HUD page to report ready")
        wid = open_from_the_hud(d, hud)
        d.wait_for(lambda: all(d.geometry(wid).get(k) == v for k, v in GEOMETRY.items()), timeout=3.0,
                   what=f"the recipe window centred: {d.geometry(wid)}")
        assert_on_top_outside_the_taskbar(d, wid)
        header = f'{data["count"]} blueprints · {data["gameVersion"]}'
        shown_node(d, TITLE, "status bar", header)
        first_page = screenshot(d, wid, "e2e_crafting_opened.png")
        assert near(first_page.at(640, 5), BACKGROUND, 4), "the window is opaque and dark"
        nodes = page_nodes(d, TITLE)
        assert len(add_buttons(nodes)) == 12, "a full first page"
        filters = [n for n in nodes if n.role == "combo box" and n.name.endswith(" All")]
        assert len(filters) == 5, filters
        for n in filters:
            assert readable_text_pixels(first_page, face(n)) >= 20, f"the text of {n.name} reads against its face"

        # The search field takes the keyboard once clicked; Enter applies the search.
        at = corner(d, wid)
        click(d, at, shown_node(d, TITLE, "entry", "Search"))
        d.wait_for(lambda: has_the_keyboard(d, wid, "entry", "Search"), what="the search field to take the keyboard")
        d.run(["xdotool", "type", "--delay", "20", QUERY], check=True)
        d.run(["xdotool", "key", "Return"], check=True)
        shown_node(d, TITLE, "status bar", f"{len(matches)} results")
        nodes = page_nodes(d, TITLE)
        names = sorted(label_of(n) for n in nodes if n.role == "section" and label_of(n) in matches)
        assert names == matches, names
        adds = add_buttons(nodes)
        assert len(adds) == len(matches), adds
        # The matches are drawn as cards, and the row has no card past them.
        found = screenshot(d, wid, "e2e_crafting_search.png")
        assert all(on_card(found, n) for n in adds), "a card behind every Add"
        past = adds[-1]._replace(x=adds[-1].x + (adds[-1].x - adds[0].x) // (len(adds) - 1))
        assert not on_card(found, past), "no card after the last match"

        click(d, at, adds[0])
        saved = d.wait_for(lambda: stored_cards(d.home), what=f"the added card in {cards_file(d.home)}")
        assert len(saved) == 1 and saved[0]["name"] in matches and saved[0]["qty"] == 1, saved
        recipe = next(r for r in data["recipes"] if r["id"] == saved[0]["recipeId"])
        assert [m["name"] for m in saved[0]["mats"]] == [i["name"] for i in recipe["ingredients"]], saved
        remove = shown_node(d, TITLE, "push button", "Remove")
        assert on_card(screenshot(d, wid, "e2e_crafting_added.png"), remove), "the tracked card is drawn"
        d.quit_by_tray(p)

        # After a restart the window, opened by the start switch this time, shows it.
        p = start(d, dict(d.env, VDR_FORCE_CRAFTING="1"))
        wid = d.wait_for(lambda: d.windows(TITLE), timeout=15.0, what="the forced recipe window")[0]
        remove = shown_node(d, TITLE, "push button", "Remove")
        assert_on_top_outside_the_taskbar(d, wid)
        assert len(find(page_nodes(d, TITLE), "push button", "Remove")) == 1
        assert on_card(screenshot(d, wid, "e2e_crafting_restarted.png"), remove), "the tracked card is drawn"
        assert stored_cards(d.home) == saved
        d.quit_by_tray(p)


def raw_needs(d, title):
    """The raw needs ("... / N raw") that the page in that window shows, as a set of texts."""
    return {m for n in page_nodes(d, title) if n.w > 0 for m in re.findall(r"/ ([0-9.]+) raw", label_of(n))}


def tracked_chips(d, wid):
    """The pixels of the recipe window's tracked material chips, which show the raw
    needs (their texts are not on the accessibility bus): for each material row,
    the strip from the row's left edge (that of its "In inventory (raw)" label
    below) to its "How to obtain" button."""
    nodes = [n for n in page_nodes(d, TITLE) if n.w > 0]
    labels = find(nodes, "section", "In inventory (raw)")
    buttons = find(nodes, "push button", "How to obtain")
    assert len(labels) == len(buttons) == 2, (labels, buttons)
    d.wait_for(lambda: screenshot(d, wid, "e2e_crafting_yield.png").rgb == screenshot(d, wid, "e2e_crafting_yield.png").rgb,
               what="the recipe window to stop changing")
    picture = screenshot(d, wid, "e2e_crafting_yield.png")
    return [[picture.at(x, y) for y in range(b.y, b.y + b.h) for x in range(left.x, b.x)]
            for left, b in zip(labels, buttons)]


def needs_in_every_view(d, want):
    """Starts the program, checks the tracker's and the HUD's raw needs, opens the
    recipe window from the HUD and returns its chips' pixels."""
    p = start(d, d.env)
    d.wait_for(lambda: d.windows(TRACKER_TITLE), timeout=15.0, what="the tracker window")
    d.wait_for(lambda: raw_needs(d, TRACKER_TITLE) == want,
               what=f"the tracker's needs {want}: {raw_needs(d, TRACKER_TITLE)}")
    hud = d.wait_for(lambda: d.windows(HUD_TITLE), timeout=10.0, what="the HUD")[0]
    d.wait_for(lambda: flag_lines(d), what="the HUD page to report ready")
    wid = open_from_the_hud(d, hud)
    d.wait_for(lambda: raw_needs(d, HUD_TITLE) == want,
               what=f"the HUD crafting tab's needs {want}: {raw_needs(d, HUD_TITLE)}")
    shown_node(d, TITLE, "push button", "Remove")
    chips = tracked_chips(d, wid)
    d.quit_by_tray(p)
    return chips


def case_a_refinery_method_gives_every_view_the_same_raw_needs_after_a_restart():
    with Desktop() as d:
        seed_cards(d.home)
        p = start(d, d.env)
        d.wait_for(lambda: prefs_stored(d.home), what="the stored settings")
        d.quit_by_tray(p)
        # The HUD on, the tracker out of its way at the left; the seeded card's
        # refined amounts, 2 and 4, at the default 75 %, then at the 95 % of
        # "Proxa Solventation", each in a run of its own.
        change_prefs(d.home, enabled=True, craftingTrackedPosition="lower-left")
        at_75 = needs_in_every_view(d, {"2.667", "5.333"})
        change_prefs(d.home, refineryMethod="proxa")
        at_95 = needs_in_every_view(d, {"2.105", "4.211"})
        # The recipe window, first opened in that run, draws other needs than at 75 %.
        for row, (before, now) in enumerate(zip(at_75, at_95)):
            assert before != now, f"the recipe window's material {row + 1} shows its need at 75 %"


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]]()
    print("1 passed, 0 failed")
