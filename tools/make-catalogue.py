#!/usr/bin/env python3
"""Writes the crafting data served under web/crafting/: recipes.json, the blueprint
catalogue the recipe window searches, and materials.json, the sourcing card of every
material. Every name and text is made up here by a seeded word generator of ours;
nothing is read from anywhere else.

The catalogue's shape is fixed by the figures below (how many recipes, ingredients per
recipe, units, legality, missions, filter lists...), and the generator stops with an
error when what it built misses one of them. The same script writes the same bytes, so
the files are checked in and the front-end build only copies them; a test regenerates
them and compares (--check).

usage: tools/make-catalogue.py [output folder]          (default web/crafting)
       tools/make-catalogue.py --check [folder]         exit 1 when the files differ
"""
import json
import random
import sys
from pathlib import Path

SEED = 1589_4254

RECIPES = 1589
DISTINCT_NAMES = 1576
CATEGORIES = 58
CATEGORY_DEPTHS = {1: 4, 2: 24, 3: 24, 4: 6}  # how many categories of each depth
INGREDIENT_COUNTS = {1: 56, 2: 432, 3: 1070, 4: 31}  # ingredients per recipe: recipes
DOUBLED = 66  # recipes that list one material in two slots
DOUBLED_UNITS = {"cSCU": 60, "SCU": 4, "unit": 2}  # the unit of each such material
UNIT_SLOTS = {"cSCU": 3596, "SCU": 362, "unit": 296}
AMOUNTS = {"cSCU": (1, 85), "SCU": (1, 15), "unit": (1, 495)}
QUALITIES = ((0, 70), (1, 20), (500, 10))  # minimum quality, weight
# (lawful, hasLawful, hasUnlawful): recipes. Blueprints without missions carry no
# legality; the others take it from the contractors whose missions award them.
LEGALITY = {"none": ((None, False, False), 887), "lawful": ((True, True, False), 547),
            "unlawful": ((False, False, True), 135), "both": ((None, True, True), 20)}
LAWFUL_CONTRACTORS = 15
UNLAWFUL_CONTRACTORS = 6
MISSION_TYPES = 16
LOCATIONS = 15
MISSION_NAME_POOL = 240
SLOT_NAMES = 24
MATERIALS_BY_UNIT = {"cSCU": 27, "SCU": 5, "unit": 4}
PERSISTENT_MATERIALS = 28  # the other eight are "mixed"
MATERIALS_WITH_NOTES = 2

ID_LENGTH = (26, 54)
NAME_LENGTH = (3, 50)
MATERIAL_NAME_LENGTH = (3, 15)
CRAFT_TIME = (10, 9060)
MISSIONS = (1, 30)
MISSION_NAMES_MAX = 8
CONTRACTORS_MAX = 9
MISSION_TYPES_MAX = 5
LOCATIONS_MAX = 12

GAME_VERSION = "3.7.2-live.8841"
EXTRACTED_AT = "2026-03-14T09:26:53.589Z"
SOURCE = "Divirura sample catalogue: invented blueprints from a seeded generator"
DISCLAIMER = ("Invented sourcing notes for the bundled sample catalogue. Not affiliated "
              "with or endorsed by the developer of Voidreach.")

ONSETS = ("b", "br", "c", "d", "dr", "f", "g", "h", "j", "k", "kr", "l", "m", "n", "p", "r", "s",
          "sh", "st", "t", "th", "tr", "v", "w", "z")
VOWELS = ("a", "e", "i", "o", "u", "a", "e", "o", "ae", "ei", "y")
CODAS = ("", "", "n", "r", "l", "s", "x", "th", "rn", "k", "m", "nd", "v")


class Words:
    """Invented words, each handed out once, so names of different kinds never meet."""

    def __init__(self, rng):
        self.rng = rng
        self.used = set()

    def _syllables(self, count):
        body = "".join(self.rng.choice(ONSETS) + self.rng.choice(VOWELS) for _ in range(count))
        return body + self.rng.choice(CODAS)

    def word(self, low=1, high=3, length=None):
        """A new capitalised word of low..high syllables, or of exactly `length` letters."""
        for _ in range(100000):
            if length is None:
                text = self._syllables(self.rng.randint(low, high))
            else:
                text = self._syllables(max(1, (length - 1) // 2))
                if len(text) != length:
                    continue
            text = text.capitalize()
            if text.lower() not in self.used:
                self.used.add(text.lower())
                return text
        fail("ran out of words")

    def words(self, count, low=1, high=3):
        return [self.word(low, high) for _ in range(count)]


def fail(what):
    raise SystemExit(f"make-catalogue: {what}")


def expect(label, got, want):
    if got != want:
        fail(f"{label} is {got}, not {want}")


def expect_range(label, values, bounds):
    expect(f"smallest {label}", min(values), bounds[0])
    expect(f"largest {label}", max(values), bounds[1])


def snake(text):
    out = "".join(c if c.isalnum() else " " for c in text.lower())
    return "_".join(out.split())


def weighted(rng, pairs):
    values = [v for v, _ in pairs]
    return rng.choices(values, weights=[w for _, w in pairs])[0]


def counted(rng, table):
    """A shuffled list holding each key of table as often as its count says."""
    out = [key for key, n in table.items() for _ in range(n)]
    rng.shuffle(out)
    return out


def make_categories(rng, words):
    roots = words.words(7, 2, 3)
    paths = [[r] for r in rng.sample(roots, CATEGORY_DEPTHS[1])]
    level = [[r] for r in roots]
    for depth in (2, 3, 4):
        parents = level
        level = [rng.choice(parents) + [words.word(2, 3)] for _ in range(CATEGORY_DEPTHS[depth])]
        paths += level
    expect("number of categories", len(paths), CATEGORIES)
    return paths


def make_contractors(words):
    trades = ("Freight", "Salvage", "Security", "Syndicate", "Survey", "Holdings", "Collective")
    names = [f"{words.word(2, 3)} {trades[i % len(trades)]}" for i in range(LAWFUL_CONTRACTORS + UNLAWFUL_CONTRACTORS)]
    # One house writes its name with a lower-case particle, so the list's order is
    # visibly not the plain character order.
    names[-1] = "ven " + names[-1]
    return names[:LAWFUL_CONTRACTORS], names[LAWFUL_CONTRACTORS:]


def make_locations(words):
    kinds = ("Station", "Outpost", "Belt", "Landing", "Relay")
    names = [f"{words.word(2, 3)} {kinds[i % len(kinds)]}" for i in range(LOCATIONS - 1)]
    # One place is the inner ring of another, so one name contains another.
    names.append(names[0] + " Inner Ring")
    return names


def make_materials(rng, words):
    endings = {"cSCU": ("ite", "ium", "ine", "ox", "an", " Ore"), "SCU": (" Gas", " Vapour", " Brine"),
               "unit": (" Core", " Shard", " Pearl")}
    materials = []
    for unit, count in MATERIALS_BY_UNIT.items():
        for _ in range(count):
            for _ in range(1000):
                name = words.word(1, 2) + rng.choice(endings[unit])
                if MATERIAL_NAME_LENGTH[0] < len(name) < MATERIAL_NAME_LENGTH[1]:
                    break
            materials.append({"name": name, "unit": unit})
    # The shortest and the longest name the cards allow.
    materials[0]["name"] = words.word(length=MATERIAL_NAME_LENGTH[0])
    materials[1]["name"] = words.word(length=MATERIAL_NAME_LENGTH[1] - len(" Ore")) + " Ore"
    return materials


def make_recipe_names(rng, words, kinds):
    marks = ("Mk II", "Mk III", "Mk IV", "Prime", "Lite", "Heavy", "Elite")
    names, seen = [], set()

    def add(name):
        if NAME_LENGTH[0] <= len(name) <= NAME_LENGTH[1] and name.lower() not in seen:
            seen.add(name.lower())
            names.append(name)

    add(words.word(length=NAME_LENGTH[0]))
    long_name = " ".join(words.words(6, 2, 3))[:NAME_LENGTH[1] - 6].rstrip()
    add(long_name + " " + words.word(length=NAME_LENGTH[1] - len(long_name) - 1))
    makers = words.words(90, 2, 3)
    while len(names) < DISTINCT_NAMES:
        parts = [rng.choice(makers), words.word(1, 3)]
        shape = rng.random()
        if shape < 0.55:
            parts.append(rng.choice(kinds))
        if shape > 0.35:
            parts.append(rng.choice(marks))
        if rng.random() < 0.12:
            parts[1] += f"-{rng.randint(2, 99)}"
        add(" ".join(parts))
    return names


def make_amount(rng, unit):
    low, high = AMOUNTS[unit]
    whole = rng.randint(low, high - 1)
    if unit == "unit" or rng.random() < 0.7:
        return whole
    decimals = rng.choice((1, 2))
    return round(whole + rng.randint(1, 10 ** decimals - 1) / 10 ** decimals, decimals)


def pick_distinct(rng, pool, count, weights):
    """`count` different entries of `pool`, the heavier ones more often."""
    chosen = []
    while len(chosen) < count:
        item = rng.choices(pool, weights=weights)[0]
        if item not in chosen:
            chosen.append(item)
    return chosen


def make_ingredients(rng, sizes, doubled, materials, slots):
    """Ingredient lists for recipes of the given sizes; the recipes in `doubled` list one
    material twice. Every unit fills exactly its number of slots."""
    groups = {u: [m for m in materials if m["unit"] == u] for u in MATERIALS_BY_UNIT}
    weights = {u: [rng.choice((1, 2, 4, 8)) for _ in g] for u, g in groups.items()}
    pair_units = counted(rng, DOUBLED_UNITS)
    free = dict(UNIT_SLOTS)
    for unit in pair_units:
        free[unit] -= 2
    slot_units = counted(rng, free)
    out = []
    for index, size in enumerate(sizes):
        pair = pair_units.pop() if index in doubled else None
        units = [slot_units.pop() for _ in range(size - (2 if pair else 0))]
        chosen = []
        for unit in sorted(set(units + ([pair] if pair else []))):
            wanted = units.count(unit) + (1 if unit == pair else 0)
            chosen += pick_distinct(rng, groups[unit], wanted, weights[unit])
        if pair:
            chosen.append(next(m for m in chosen if m["unit"] == pair))
        rng.shuffle(chosen)
        row = []
        for material, slot in zip(chosen, rng.sample(slots, size)):
            quality = weighted(rng, QUALITIES)
            row.append({"name": material["name"], "amount": make_amount(rng, material["unit"]),
                        "unit": material["unit"], "obtain": f"Slot: {slot} · Min quality {quality}"})
        out.append(row)
    if slot_units or pair_units:
        fail("unit slots left over")
    return out


def set_extremes(rng, values, bounds):
    """Puts the smallest and the largest allowed value into two different places."""
    first, second = rng.sample(range(len(values)), 2)
    values[first], values[second] = bounds


def make_id(name, path, taken):
    """bp_<category leaf>_<name>: a short one is padded with the upper category levels to
    the shortest length, a long one cut to the longest; neither ends on an underscore."""
    low, high = ID_LENGTH
    text = "_".join(["bp", snake(path[-1]), snake(name)])
    padding = [snake(p) for p in reversed(path[:-1])] + ["pattern", "schematic", "blueprint"]
    padded = len(text) < low
    while len(text) < low:
        text += "_" + padding.pop(0)
    limit = low if padded else high
    if len(text) > limit:
        text = text[:limit] if text[limit - 1] != "_" else text[:limit + (1 if padded else -1)]
    if text in taken:
        fail(f"two recipes share the id {text}")
    taken.add(text)
    return text


def make_catalogue(rng):
    words = Words(rng)
    categories = make_categories(rng, words)
    lawful, unlawful = make_contractors(words)
    mission_types = [f"{words.word(2, 3)} {kind}" for kind in
                     ("Run", "Sweep", "Escort", "Recovery", "Patrol", "Haul", "Hunt", "Survey")
                     for _ in range(2)]
    locations = make_locations(words)
    mission_pool = [f"{rng.choice(('The', 'Operation', 'Contract'))} {words.word(2, 3)} {words.word(1, 2)}"
                    for _ in range(MISSION_NAME_POOL)]
    slots = [words.word(1, 2).upper() for _ in range(SLOT_NAMES)]
    materials = make_materials(rng, words)
    kinds = [words.word(1, 2) for _ in range(12)]

    names = make_recipe_names(rng, words, kinds)
    twins = rng.sample(names, RECIPES - DISTINCT_NAMES)
    names += twins
    rng.shuffle(names)

    # Every category gets one recipe, the rest go to categories at random.
    paths = [categories[i] if i < CATEGORIES else rng.choice(categories) for i in range(RECIPES)]
    rng.shuffle(paths)
    # A name's twin sits in another category, whose leaf tells their ids apart.
    first_path = {}
    for i, name in enumerate(names):
        while name in first_path and paths[i][-1] == first_path[name][-1]:
            paths[i] = rng.choice(categories)
        first_path.setdefault(name, paths[i])
    sizes = counted(rng, INGREDIENT_COUNTS)
    doubled = set(rng.sample([i for i, s in enumerate(sizes) if s > 1], DOUBLED))
    ingredients = make_ingredients(rng, sizes, doubled, materials, slots)
    for unit in AMOUNTS:
        places = [(r, i) for r, row in enumerate(ingredients) for i, ing in enumerate(row) if ing["unit"] == unit]
        amounts = [ingredients[r][i]["amount"] for r, i in places]
        set_extremes(rng, amounts, AMOUNTS[unit])
        for (r, i), amount in zip(places, amounts):
            ingredients[r][i]["amount"] = amount

    craft_times = [int(round(10 ** rng.uniform(1.3, 3.8))) for _ in range(RECIPES)]
    craft_times = [min(max(t, CRAFT_TIME[0]), CRAFT_TIME[1]) for t in craft_times]
    set_extremes(rng, craft_times, CRAFT_TIME)
    legality = counted(rng, {kind: n for kind, (_, n) in LEGALITY.items()})
    award = [i for i, kind in enumerate(legality) if kind != "none"]
    missions = {i: min(MISSIONS[1], int(rng.expovariate(1 / 5)) + 1) for i in award}
    contractor_counts = {i: rng.randint(1, 4) for i in award}
    type_counts = {i: rng.randint(1, 3) for i in award}
    location_counts = {i: rng.choice((0, 1, 1, 2, 2, 3, 4, 6)) for i in award}
    first, second = rng.sample(award, 2)
    missions[first], missions[second] = MISSIONS
    full = rng.choice([i for i in award if legality[i] == "lawful"])
    contractor_counts[full] = CONTRACTORS_MAX
    type_counts[full] = MISSION_TYPES_MAX
    location_counts[full] = LOCATIONS_MAX

    recipes, taken = [], set()
    for i in range(RECIPES):
        name, path = names[i], paths[i]
        recipe = {"id": make_id(name, path, taken), "name": name, "nameLower": name.lower(),
                  "category": " / ".join(path), "craftTimeSec": craft_times[i]}
        contractors, types, places = [], [], []
        if i in missions:
            recipe["missions"] = missions[i]
            recipe["missionNames"] = rng.sample(mission_pool, min(missions[i], MISSION_NAMES_MAX))
            kind, n = legality[i], contractor_counts[i]
            if kind == "lawful":
                contractors = rng.sample(lawful, n)
            elif kind == "unlawful":
                contractors = rng.sample(unlawful, min(n, len(unlawful)))
            else:
                contractors = [rng.choice(lawful), rng.choice(unlawful)] + rng.sample(lawful + unlawful, n)
                contractors = list(dict.fromkeys(contractors))
            types = rng.sample(mission_types, type_counts[i])
            places = rng.sample(locations, location_counts[i])
        lawful_flag, has_lawful, has_unlawful = LEGALITY[legality[i]][0]
        recipe.update({"contractors": contractors, "missionTypes": types, "locations": places,
                       "lawful": lawful_flag, "hasLawful": has_lawful, "hasUnlawful": has_unlawful,
                       "resources": sorted({ing["name"] for ing in ingredients[i]}),
                       "ingredients": ingredients[i]})
        recipes.append(recipe)
    recipes.sort(key=lambda r: (r["nameLower"], r["id"]))
    check_recipes(recipes)

    def used(field):
        return sorted({v for r in recipes for v in r[field]})

    filters = {"contractor": sorted(used("contractors"), key=lambda c: (c.lower(), c)),
               "missionType": used("missionTypes"), "location": used("locations"),
               "resource": used("resources"), "legality": ["Lawful", "Unlawful"]}
    expect("number of contractors", len(filters["contractor"]), LAWFUL_CONTRACTORS + UNLAWFUL_CONTRACTORS)
    expect("number of mission types", len(filters["missionType"]), MISSION_TYPES)
    expect("number of locations", len(filters["location"]), LOCATIONS)
    expect("number of resources", len(filters["resource"]), len(materials))
    catalogue = {"source": SOURCE, "gameVersion": GAME_VERSION, "extractedAt": EXTRACTED_AT,
                 "count": len(recipes), "obtainHintsPresent": True, "filters": filters, "recipes": recipes}
    return catalogue, make_material_cards(rng, materials, locations, lawful + unlawful)


def check_recipes(recipes):
    expect("number of recipes", len(recipes), RECIPES)
    expect("number of distinct names", len({r["name"] for r in recipes}), DISTINCT_NAMES)
    expect("number of categories used", len({r["category"] for r in recipes}), CATEGORIES)
    expect_range("id length", [len(r["id"]) for r in recipes], ID_LENGTH)
    expect_range("name length", [len(r["name"]) for r in recipes], NAME_LENGTH)
    expect_range("craft time", [r["craftTimeSec"] for r in recipes], CRAFT_TIME)
    awarded = [r for r in recipes if "missions" in r]
    expect_range("mission count", [r["missions"] for r in awarded], MISSIONS)
    expect_range("number of mission names", [len(r["missionNames"]) for r in awarded], (1, MISSION_NAMES_MAX))
    expect_range("number of contractors", [len(r["contractors"]) for r in recipes], (0, CONTRACTORS_MAX))
    expect_range("number of mission types", [len(r["missionTypes"]) for r in recipes], (0, MISSION_TYPES_MAX))
    expect_range("number of locations", [len(r["locations"]) for r in recipes], (0, LOCATIONS_MAX))
    expect_range("number of resources", [len(r["resources"]) for r in recipes], (1, 4))
    expect("recipes listing a material twice",
           sum(len(r["resources"]) < len(r["ingredients"]) for r in recipes), DOUBLED)


def make_material_cards(rng, materials, locations, contractors):
    wheres = ("Found in surface deposits around {place}.", "Gathered in the asteroid fields beyond {place}.",
              "Collected from the cloud layers seen from {place}.", "Turns up in wrecks drifting near {place}.")
    hows = {"cSCU": "Mine it with a ship or hand laser, then refine it at any station refinery.",
            "SCU": "Draw it in with a scoop module and keep it in sealed cargo.",
            "unit": "Recover it from wrecks or take it as a reward from {house} contracts."}
    tools = {"cSCU": "A mining head matched to the rock's hardness and a refinery order.",
             "SCU": "A gas scoop and pressure-rated cargo boxes.",
             "unit": "A salvage tool or a cutter, and room in a backpack."}
    mixed = set(rng.sample([m["name"] for m in materials], len(materials) - PERSISTENT_MATERIALS))
    noted = rng.sample(sorted(mixed), MATERIALS_WITH_NOTES)
    cards = []
    for m in sorted(materials, key=lambda m: m["name"]):
        card = {"name": m["name"], "where": rng.choice(wheres).format(place=rng.choice(locations)),
                "how": hows[m["unit"]].format(house=rng.choice(contractors)), "tools": tools[m["unit"]],
                "availability": "mixed" if m["name"] in mixed else "persistent"}
        if m["name"] in noted:
            card["notes"] = "Also handed out during seasonal events; stock up while they run."
        cards.append(card)
    expect_range("material name length", [len(c["name"]) for c in cards], MATERIAL_NAME_LENGTH)
    return {"source": SOURCE, "disclaimer": DISCLAIMER, "materials": cards}


def one_entry_per_line(data, key):
    """Compact JSON of `data` with each entry of its list `key` on a line of its own, so a
    change to the generator shows as changed recipes."""
    def compact(value):
        return json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    head = [f"{compact(k)}:{compact(v)}" for k, v in data.items() if k != key]
    rows = ",\n".join(compact(entry) for entry in data[key])
    return "{" + ",".join(head) + f",{compact(key)}:[\n{rows}\n]}}\n"


def render():
    catalogue, materials = make_catalogue(random.Random(SEED))
    texts = {"recipes.json": one_entry_per_line(catalogue, "recipes"),
             "materials.json": json.dumps(materials, ensure_ascii=False, indent=1) + "\n"}
    return {name: text.encode("utf-8") for name, text in texts.items()}


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    folder = Path(args[0]) if args else Path(__file__).resolve().parent.parent / "web" / "crafting"
    files = render()
    if check:
        stale = [n for n, data in files.items() if not (folder / n).is_file() or (folder / n).read_bytes() != data]
        if stale:
            sys.exit(f"make-catalogue: {', '.join(stale)} in {folder} differ from what the generator writes")
        return
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1:])
