#!/usr/bin/env python3
"""level_tool.py layouts: no two shipped levels share a board, and the check sees through the
disguises a copied level could wear (other colours, a left-right mirror) while telling apart
boards that differ in one cell."""

import copy
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
TOOL = os.path.join(REPO, "scripts", "levels", "level_tool.py")
LEVELS = os.path.join(REPO, "assets", "Levels")
SHIPPED = [os.path.join(LEVELS, "%d.json" % n) for n in range(1, 101)]
sys.path.insert(0, os.path.dirname(TOOL))
import level_tool  # noqa: E402


# A board with something of everything the layout is made of: fixed pieces in two colours
# (one a coloured gingerbread), a hole, a pass-through cell, marshmallow, chocolate, a
# collectible, floor layers of two depths, locks and exits under columns and over the hole.
BOARD = """
B  R  ??  01  ??
?? B  Rg  ??  MM
?? --  ::  c2 ??
B  ??  ??  R  ??
"""
WAFFLES = {(3, 0): 1, (3, 1): 2, (3, 4): 1}
LOCKS = [(1, 0), (3, 3)]
PROPS = [("items", "1,0,0,0,1,0"), ("items_weight", "10,0,0,0,10,0"), ("moves", "20"),
         ("target_1", "5,1,1"), ("target_2", "0,0"), ("target_3", "0,0"), ("target_4", "0,0"),
         ("score_star_1", "100"), ("score_star_2", "200"), ("score_star_3", "300"),
         ("doll", "1"), ("target_lbl", "fixture"),
         ("collectible_signs", "0,2,4"), ("collectible_node", "1"), ("collectible_maker", "3")]


def fixture_doc():
    level = level_tool.build_level(BOARD, WAFFLES, LOCKS, PROPS)
    return level_tool.older_doc(level)


def _layer(doc, name):
    return next(l for l in doc["layers"] if l["name"] == name)["data"]


def _names(doc):
    tiles = doc["tilesets"][0]["tiles"]
    by_id = {int(k): v["image"].rsplit("/", 1)[-1].split(".")[0] for k, v in tiles.items()}
    return by_id, {n: k for k, n in by_id.items()}


def _columns(text, f):
    return ",".join(str(f(int(x))) for x in text.split(","))


def mirrored(doc):
    """Left-right: every layer, and every property that names a column or a cell."""
    d = copy.deepcopy(doc)
    w = d["width"]
    for layer in d["layers"]:
        data = layer["data"]
        layer["data"] = [v for r in range(0, len(data), w) for v in reversed(data[r:r + w])]
    p = d["properties"]
    for key in ("collectible_signs", "collectible_maker", "rocket_maker"):
        if key in p:
            p[key] = _columns(p[key], lambda c: w - 1 - c)
    if "collectible_node" in p:
        p["collectible_node"] = _columns(p["collectible_node"],
                                         lambda k: k // w * w + (w - 1 - k % w))
    return d


def upside_down(doc):
    d = copy.deepcopy(doc)
    w = d["width"]
    for layer in d["layers"]:
        data = layer["data"]
        rows = [data[r:r + w] for r in range(0, len(data), w)]
        layer["data"] = [v for row in reversed(rows) for v in row]
    return d


def recoloured(doc, mapping):
    """Every fixed piece of colour a wears colour mapping[a] instead."""
    d = copy.deepcopy(doc)
    by_id, by_name = _names(d)
    items = _layer(d, "items")
    for k, g in enumerate(items):
        name = by_id.get(g - 1, "")
        for old, new in mapping.items():
            if name.startswith(old):
                items[k] = by_name[new + name[len(old):]] + 1
                break
    return d


def edited(doc, layer, row, col, tile):
    d = copy.deepcopy(doc)
    _, by_name = _names(d)
    _layer(d, layer)[row * d["width"] + col] = by_name[tile] + 1 if tile else 0
    return d


def with_props(doc, **props):
    d = copy.deepcopy(doc)
    d["properties"].update(props)
    return d


def run_layouts(files, beside=()):
    cmd = [sys.executable, TOOL, "layouts"] + list(files)
    if beside:
        cmd += ["--beside"] + list(beside)
    return subprocess.run(cmd, capture_output=True, text=True)


class LayoutCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def write(self, name, doc):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f)
        return path

    def test_shipped_levels_each_have_a_board_of_their_own(self):
        r = run_layouts(SHIPPED)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_the_same_board_in_disguise_is_refused_and_a_different_one_is_not(self):
        base = fixture_doc()
        b_to_r = {"blue": "red", "red": "yellow"}
        cases = [
            # (what, the second level, refused)
            ("a copy", base, True),
            ("other moves, goals and colours in play", with_props(
                base, moves="35", target_1="2,20,1", items="1,1,1,0,1,0"), True),
            ("recoloured", recoloured(base, b_to_r), True),
            ("mirrored left-right", mirrored(base), True),
            ("mirrored and recoloured", recoloured(mirrored(base), b_to_r), True),
            ("another collectible in the same place", edited(base, "items", 0, 3,
                                                              "collectible_2"), True),
            # Pieces fall down: the board turned over piles up and empties elsewhere.
            ("upside down", upside_down(base), False),
            ("two colours made one", recoloured(base, {"red": "blue"}), False),
            ("a lock moved", edited(edited(base, "Lock", 1, 0, None), "Lock", 1, 1, "Lock"), False),
            ("a floor layer deeper", edited(base, "breakable", 3, 4, "waffle_2"), False),
            ("the hole filled", edited(edited(base, "Tiles", 2, 1, "light_tile"), "items", 2, 1,
                                       "random_item"), False),
            ("a pass-through cell made a hole", edited(base, "Tiles", 2, 2, "none_tile"), False),
            ("chocolate one layer thinner", edited(base, "items", 2, 3, "toymine_1"), False),
            ("an exit fewer", with_props(base, collectible_signs="0,2"), False),
            ("mirrored, the exits left where they were", with_props(
                mirrored(base), collectible_signs="0,2,4", collectible_node="1"), False),
        ]
        first = self.write("first.json", base)
        for what, doc, refused in cases:
            with self.subTest(what):
                r = run_layouts([first, self.write("second.json", doc)])
                self.assertEqual(r.returncode, 1 if refused else 0, r.stdout + r.stderr)
                if refused:
                    self.assertIn("first.json, ", r.stdout)

    def test_a_shipped_level_copied_or_mirrored_into_the_map_is_refused(self):
        def shipped(n):
            with open(os.path.join(LEVELS, "%d.json" % n), encoding="utf-8") as f:
                return json.load(f)
        cases = [
            # (what, the new level, the shipped level it copies or None)
            ("level 60 copied", shipped(60), 60),
            ("level 60 mirrored, in other colours", with_props(
                mirrored(shipped(60)), items="0,1,1,1,1,0", items_weight="0,10,10,10,10,0"), 60),
            # A first level's plain board: only its size and shape tell it from the others.
            ("level 3 copied with more moves", with_props(shipped(3), moves="40"), 3),
            # Level 13's fixed pieces: the same board with its colours swapped, mirrored.
            ("level 13 mirrored and recoloured", recoloured(
                mirrored(shipped(13)), {"green": "red", "orange": "blue", "purple": "green"}), 13),
            ("level 59 turned upside down", upside_down(shipped(59)), None),
        ]
        for what, doc, copies in cases:
            with self.subTest(what):
                r = run_layouts(SHIPPED + [self.write("new.json", doc)])
                self.assertEqual(r.returncode, 0 if copies is None else 1, r.stdout + r.stderr)
                if copies is not None:
                    self.assertIn("/%d.json, " % copies, r.stdout)
                    self.assertIn("new.json", r.stdout)

    def test_levels_given_beside_are_checked_against_the_others_only(self):
        base = self.write("base.json", fixture_doc())
        twin = self.write("twin.json", mirrored(fixture_doc()))
        other = self.write("other.json", upside_down(fixture_doc()))
        self.assertEqual(run_layouts([other], [base, twin]).returncode, 0)
        r = run_layouts([twin], [base])
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn("twin.json, ", r.stdout)


if __name__ == "__main__":
    unittest.main()
