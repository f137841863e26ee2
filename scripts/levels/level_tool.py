#!/usr/bin/env python3
"""Level file tool for Coral Rush: the canonical tileset, the test level 999, the loader
fixtures, conversion to the layout current Tiled writes, and a sanity check for level files.

  level_tool.py tileset OUT            write the canonical Tiled tileset (coral_rush.tsj)
  level_tool.py make-999 OUT           write the test level in the game's older layout
  level_tool.py make-fixtures DIR      write the small loader fixtures and 999_tiled.json
  level_tool.py make-levels DIR        write the levels of the map (1.json .. 100.json)
  level_tool.py calibrate SIM          measure moves and star scores of levels 1..100 with
                                       the bots (SIM is coral-sim), rewrite measured.json
  level_tool.py table DIR              print the progression of DIR's levels as Markdown
  level_tool.py to-tiled IN OUT        convert a level to the layout Tiled 1.8+ writes
  level_tool.py check IN...            sanity-check level files (exit 1 on any fault)
  level_tool.py layouts IN... [--beside IN...]
                                       refuse levels sharing a layout up to colours and a
                                       left-right mirror (exit 1 on any pair); --beside
                                       levels are compared with IN, not with each other
  level_tool.py show IN                draw a level's board as text
  level_tool.py regenerate             rewrite all of the above in the repository, and the
                                       Tiled-saved fixture when the Tiled editor is installed

Every output is deterministic: the same input gives the same bytes. Python 3 stdlib only.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# ---------------------------------------------------------------------------------------
# The one tile numbering every level file shares. The game keeps the first image it saw for
# an id for the whole run, so a level that numbers its tiles differently would show wrong
# pieces in every later level: the check below insists on these exact ids.

COLOURS = ["blue", "green", "orange", "purple", "red", "yellow"]
COLOUR_LETTERS = "BGOPRY"


def _tile_names():
    names = ["none_tile", "pass_through_tile", "light_tile", "dark_tile",
             "waffle_1", "waffle_2", "waffle_3", "Lock", "random_item", "colorcone",
             "breakable", "generic_CollectableToy", "generic_lego_box"]
    names += ["toymine_%d" % k for k in range(1, 7)]
    for w in COLOURS:
        names += [w + "box", w + "_column", w + "_row", w + "_bomb", w + "_cross",
                  w + "_CollectableToy", w + "_lego_box"]
    names += ["collectible_%d" % k for k in range(1, 21)]
    return names


TILE_NAMES = _tile_names()
TILE_ID = {name: k for k, name in enumerate(TILE_NAMES)}
assert len(TILE_NAMES) == 81 and TILE_ID["bluebox"] == 19 and TILE_ID["collectible_1"] == 61

TILE_SIZE = 64
TILED_VERSION = "1.8.2"   # the editor release our Tiled-layout files are modelled on
FORMAT_VERSION = "1.8"
LEVEL_IMAGE_DIR = "../tiled/images/"   # image paths as seen from assets/Levels/

# Tiled keeps these in the top bits of a gid (flips, and the 120-degree hex rotation).
GID_FLAG_MASK = 0xF0000000

FLOOR_NAMES = {"none_tile", "pass_through_tile", "light_tile", "dark_tile"}
PLAYABLE_FLOOR = {"light_tile", "dark_tile"}
WAFFLE_NAMES = {"waffle_1", "waffle_2", "waffle_3"}
LOCK_NAMES = {"Lock"}
PIECE_NAMES = set(TILE_NAMES) - FLOOR_NAMES - WAFFLE_NAMES - LOCK_NAMES
LAYER_NAMES = {"Tiles": FLOOR_NAMES, "breakable": WAFFLE_NAMES, "items": PIECE_NAMES,
               "Lock": LOCK_NAMES}
LAYER_ORDER = ["Tiles", "breakable", "items", "Lock"]

# Properties: which are comma lists (must stay strings), which are integer text.
LIST_PROPS = {"items", "items_weight", "rocket", "rocket_weight", "rocket_maker",
              "target_1", "target_2", "target_3", "target_4",
              "collectible_signs", "collectible_node", "collectible_maker"}
INT_PROPS = {"moves", "rocket_max", "score_star_1", "score_star_2", "score_star_3", "doll",
             "collectible_max", "color_toy"}
REQUIRED_PROPS = ["items", "items_weight", "moves", "target_1", "target_2", "target_3",
                  "target_4", "score_star_1", "score_star_2", "score_star_3", "doll",
                  "target_lbl"]


class LevelError(Exception):
    pass


# ---------------------------------------------------------------------------------------
# Board text: two characters per piece, so a board fits on a screen and diffs read well.
#   --  none cell            ::  pass-through cell          (anything else: playable)
#   ..  playable, no piece   ??  random piece   ?g random gingerbread   ?k random rock candy
#   CC  rainbow (colorcone)  MM  marshmallow    c1..c6 chocolate with 1..6 layers
#   01..20 collectible n
#   X   plain piece of colour X (B G O P R Y), then a suffix:
#       | column breaker   - row breaker   * bomb   x X breaker   g gingerbread   k rock candy

_SUFFIX = {"": "box", "|": "_column", "-": "_row", "*": "_bomb", "x": "_cross",
           "g": "_CollectableToy", "k": "_lego_box"}
_SINGLE = {"??": "random_item", "?g": "generic_CollectableToy", "?k": "generic_lego_box",
           "CC": "colorcone", "MM": "breakable"}


def code_to_piece(code):
    """Piece image name for a board code, or None for an empty cell."""
    if code in ("--", "::", ".."):
        return None
    if code in _SINGLE:
        return _SINGLE[code]
    if re.fullmatch(r"c[1-6]", code):
        return "toymine_" + code[1]
    if re.fullmatch(r"\d\d", code) and 1 <= int(code) <= 20:
        return "collectible_%d" % int(code)
    if code[0] in COLOUR_LETTERS and code[1:] in _SUFFIX:
        return COLOURS[COLOUR_LETTERS.index(code[0])] + _SUFFIX[code[1:]]
    raise LevelError("unknown board code %r" % code)


def piece_to_code(name):
    for code, n in _SINGLE.items():
        if n == name:
            return code
    m = re.fullmatch(r"toymine_([1-6])", name)
    if m:
        return "c" + m.group(1)
    m = re.fullmatch(r"collectible_(\d+)", name)
    if m:
        return "%02d" % int(m.group(1))
    for k, w in enumerate(COLOURS):
        for suffix, tail in _SUFFIX.items():
            if name == w + tail:
                return COLOUR_LETTERS[k] + suffix
    return "!!"


# ---------------------------------------------------------------------------------------
# Level 999, the test level: every piece kind, every obstacle, all floor layers, locks,
# none and pass-through cells (corner cuts, a bottom notch, an interior hole), and collectible
# exits under columns and at cells. Every goal must stay winnable:
# - A collectible stops for good only at the bottom of a column or over a hole, and slides into
#   the next column under a chocolate, rock candy or lock, so each of those resting cells is an
#   exit (`coral-sim lint` warns of any that is not).
# - Collectibles that no goal asks for never leave, and one resting on an exit closes it; so
#   collectible 1, the goal, starts below every other collectible of its column.
# - The floor-layer goal asks for 10 of the 16 layers: a random bot seldom clears them all in
#   25 moves, and a test plays the level with the bot and expects wins.

LEVEL_999_BOARD = """
-- 11 02 03 04 05 06 07 08 09 --
10 G  12 13 14 15 16 17 18 19 20
B| B- B* Bx G| G- G* Gx O| O- O*
Ox P| P- P* Px R| R- R* Rx Y| Y-
Y* Yx :: O  O  CC O  O  :: MM R
B  G  O  Y  R  O  P  Y  G  B  R
O  O  G  G  Y  -- Y  P  P  O  O
R  B  B  ?? O  O  O  ?? R  R  Y
Bk G  c1 O  Gk O  c2 O  Ok G  Y
P  01 B  Pk ?? c3 ?? Rk B  O  Yk
c4 B  ?k G  R  ?g R  G  c5 Y  c6
Bg O  Gg Og -- -- -- Pg Rg O  Yg
"""

# (row, column): layers left on the floor under the piece.
LEVEL_999_WAFFLES = {(7, 4): 3, (7, 6): 3, (7, 5): 2, (6, 4): 2, (6, 6): 2,
                     (5, 3): 1, (5, 7): 1, (4, 3): 1, (4, 7): 1}
LEVEL_999_LOCKS = [(5, 3), (5, 7), (6, 0), (6, 10)]

LEVEL_999_PROPERTIES = [
    ("items", "1,1,1,1,1,1"),
    ("items_weight", "10,10,10,10,10,10"),
    ("rocket", "1,1,1,1,1,1"),
    ("rocket_weight", "1,1,1,1,1,1"),
    ("rocket_max", "3"),
    ("rocket_maker", "0,2,3,7,8,10"),
    ("moves", "25"),
    ("target_1", "2,10,3"),     # 10 orange pieces
    ("target_2", "4,10"),       # 10 of the 16 floor layers
    ("target_3", "5,1,1"),      # bring collectible 1 down to an exit
    ("target_4", "9,4"),        # every lock
    ("score_star_1", "1500"),
    ("score_star_2", "3500"),
    ("score_star_3", "6000"),
    ("doll", "1"),
    ("target_lbl", "Test reef: every piece, obstacle, floor layer and lock"),
    ("collectible_signs", "0,1,2,3,7,8,9,10"),  # every column whose bottom cell holds pieces
    ("collectible_node", "60,114,115,116"),  # over the hole (5,5) and the notch (10,4..6)
    ("collectible_maker", "1,9"),
    ("collectible_max", "20"),
    ("color_toy", "1"),
]


def parse_board(text):
    rows = [line.split() for line in text.strip().splitlines()]
    width = len(rows[0])
    for r, row in enumerate(rows):
        if len(row) != width:
            raise LevelError("board row %d has %d cells, expected %d" % (r, len(row), width))
    return rows


def floor_for(code, r, c):
    if code == "--":
        return "none_tile"
    if code == "::":
        return "pass_through_tile"
    return "light_tile" if (r + c) % 2 == 0 else "dark_tile"


def build_level(board_text, waffles, locks, properties):
    """A level model from board text: see Level below."""
    rows = parse_board(board_text)
    height, width = len(rows), len(rows[0])
    layers = {name: [] for name in LAYER_ORDER}
    for r, row in enumerate(rows):
        for c, code in enumerate(row):
            piece = code_to_piece(code)
            layers["Tiles"].append(TILE_ID[floor_for(code, r, c)] + 1)
            layers["items"].append(TILE_ID[piece] + 1 if piece else 0)
            w = waffles.get((r, c), 0)
            layers["breakable"].append(TILE_ID["waffle_%d" % w] + 1 if w else 0)
            layers["Lock"].append(TILE_ID["Lock"] + 1 if (r, c) in locks else 0)
    for (r, c) in list(waffles) + list(locks):
        if not (0 <= r < height and 0 <= c < width):
            raise LevelError("overlay cell %r is outside the board" % ((r, c),))
    level = Level()
    level.width, level.height = width, height
    level.tiles = {k: LEVEL_IMAGE_DIR + n + ".png" for k, n in enumerate(TILE_NAMES)}
    level.layers = [(name, layers[name]) for name in LAYER_ORDER]
    level.properties = list(properties)
    return level


# ---------------------------------------------------------------------------------------
# A level as plain data, read from either layout.

class Level:
    def __init__(self):
        self.width = 0
        self.height = 0
        self.tiles = {}          # tile id -> image path, as written in the file
        self.firstgid = 1
        self.tileset_name = "coral_rush"
        self.layers = []         # (name, [gid, ...]) in file order
        self.properties = []     # (name, value) in file order; values keep their JSON type
        self.layout = "older"
        self.encodings = {}      # layer name -> encoding when not plain arrays


def _int_text(value, what):
    if isinstance(value, bool):
        raise LevelError("%s is not integer text" % what)
    if isinstance(value, int):
        return value
    if isinstance(value, str) and re.fullmatch(r"-?\d+", value.strip()):
        return int(value)
    raise LevelError("%s is not integer text: %r" % (what, value))


def read_level(path):
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        raise LevelError("cannot read JSON: %s" % e)
    return level_from_doc(doc)


def level_from_doc(doc):
    if not isinstance(doc, dict):
        raise LevelError("top level is not a JSON object")
    level = Level()
    for key in ("width", "height", "tilesets", "layers", "properties"):
        if key not in doc:
            raise LevelError("missing top-level key %r" % key)
    level.width = _int_text(doc["width"], "width")
    level.height = _int_text(doc["height"], "height")
    if level.width <= 0 or level.height <= 0:
        raise LevelError("board size %dx%d is empty" % (level.width, level.height))

    tilesets = doc["tilesets"]
    if not isinstance(tilesets, list) or not tilesets or not isinstance(tilesets[0], dict):
        raise LevelError("'tilesets' is not a non-empty array of objects")
    ts = tilesets[0]
    if "source" in ts and "tiles" not in ts:
        raise LevelError("the tileset is an external reference (%r); save the map with the "
                         "tileset embedded" % ts["source"])
    level.firstgid = ts.get("firstgid", 1)
    level.tileset_name = ts.get("name", level.tileset_name)
    tiles = ts.get("tiles")
    if isinstance(tiles, dict):          # older layout: {"0": {"image": ...}, ...}
        for key, entry in tiles.items():
            if not re.fullmatch(r"\d+", key):
                raise LevelError("tile id %r is not decimal text" % key)
            if not isinstance(entry, dict) or not isinstance(entry.get("image"), str):
                raise LevelError("tile %s has no image path" % key)
            level.tiles.setdefault(int(key), entry["image"])
    elif isinstance(tiles, list):        # current Tiled: [{"id": 0, "image": ...}, ...]
        level.layout = "tiled"
        for entry in tiles:
            if not isinstance(entry, dict) or not isinstance(entry.get("id"), int) \
                    or not isinstance(entry.get("image"), str):
                raise LevelError("tileset entry without integer id and image: %r" % (entry,))
            level.tiles.setdefault(entry["id"], entry["image"])
    else:
        raise LevelError("the first tileset has no 'tiles'")

    if not isinstance(doc["layers"], list):
        raise LevelError("'layers' is not an array")
    for layer in doc["layers"]:
        if not isinstance(layer, dict) or not isinstance(layer.get("name"), str):
            raise LevelError("a layer has no name")
        name = layer["name"]
        if layer.get("type", "tilelayer") != "tilelayer":
            continue
        if layer.get("encoding", "csv") != "csv" or "compression" in layer:
            level.encodings[name] = layer.get("encoding")
            level.layers.append((name, None))
            continue
        data = layer.get("data")
        if "chunks" in layer and data is None:
            raise LevelError("layer %r is stored in chunks (an infinite map); make the map "
                             "fixed-size" % name)
        if not isinstance(data, list):
            raise LevelError("layer %r has no data array" % name)
        level.layers.append((name, [_int_text(v, "a cell of layer %r" % name) for v in data]))

    props = doc["properties"]
    if isinstance(props, dict):          # older layout: flat object
        level.properties = list(props.items())
    elif isinstance(props, list):        # current Tiled: [{"name", "type", "value"}]
        level.layout = "tiled"
        for p in props:
            if not isinstance(p, dict) or "name" not in p or "value" not in p:
                raise LevelError("property entry without name and value: %r" % (p,))
            level.properties.append((p["name"], p["value"]))
    else:
        raise LevelError("'properties' is neither an object nor an array")
    return level


def image_base(path):
    """The name the game uses for a tile image: after the last '/', cut at the first '.'."""
    return path.rsplit("/", 1)[-1].split(".", 1)[0]


# ---------------------------------------------------------------------------------------
# Writers. Keys are sorted (as Tiled writes them) and each board row of a layer's data sits
# on its own line, so a change to one cell is a one-line diff.

def _key_order(key):
    # Tile ids are object keys in the older layout: keep them in numeric order.
    return (0, int(key), "") if key.isdigit() else (1, 0, key)


def _dump(value, indent, level, width):
    pad = " " * (indent * (level + 1))
    end = " " * (indent * level)
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = []
        for k in sorted(value, key=_key_order):
            v = value[k]
            if k == "data" and isinstance(v, list) and v and width:
                rows = [", ".join(str(x) for x in v[i:i + width])
                        for i in range(0, len(v), width)]
                inner = (",\n" + pad + " " * indent).join(rows)
                text = "[\n" + pad + " " * indent + inner + "\n" + pad + "]"
            else:
                text = _dump(v, indent, level + 1, width)
            items.append(pad + json.dumps(k) + ": " + text)
        return "{\n" + ",\n".join(items) + "\n" + end + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        items = [pad + _dump(v, indent, level + 1, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + end + "]"
    return json.dumps(value, ensure_ascii=False)


def dumps(doc, width=0):
    return _dump(doc, 1, 0, width) + "\n"


def _write(path, text):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)


def _tiled_layer(lid, name, data, width, height):
    return {"data": data, "height": height, "id": lid, "name": name, "opacity": 1,
            "type": "tilelayer", "visible": True, "width": width, "x": 0, "y": 0}


def _map_keys(level):
    return {"height": level.height, "infinite": False, "orientation": "orthogonal",
            "renderorder": "right-down", "tileheight": TILE_SIZE, "tilewidth": TILE_SIZE,
            "type": "map", "width": level.width}


def _tileset_keys(name, count):
    return {"columns": 0, "grid": {"height": 1, "orientation": "orthogonal", "width": 1},
            "margin": 0, "name": name, "spacing": 0, "tilecount": count,
            "tileheight": TILE_SIZE, "tilewidth": TILE_SIZE}


def older_doc(level):
    """The older layout the game's level files use; Tiled 1.8 still opens it."""
    doc = _map_keys(level)
    tiles = {str(k): {"image": level.tiles[k]} for k in sorted(level.tiles)}
    ts = _tileset_keys(level.tileset_name, len(tiles))
    ts.update({"firstgid": level.firstgid, "tiles": tiles})
    doc["tilesets"] = [ts]
    doc["layers"] = [_tiled_layer(k + 1, name, data, level.width, level.height)
                     for k, (name, data) in enumerate(level.layers)]
    doc["nextlayerid"] = len(level.layers) + 1
    doc["nextobjectid"] = 1
    doc["properties"] = {name: value for name, value in level.properties}
    doc["version"] = 1
    return doc


def property_entry(name, value):
    """Tiled's typed property: comma lists stay strings, integer text becomes int."""
    if name not in LIST_PROPS:
        if isinstance(value, bool):
            return {"name": name, "type": "bool", "value": value}
        if isinstance(value, int):
            return {"name": name, "type": "int", "value": value}
        if isinstance(value, float):
            return {"name": name, "type": "float", "value": value}
        if name in INT_PROPS and isinstance(value, str) and re.fullmatch(r"-?\d+", value):
            return {"name": name, "type": "int", "value": int(value)}
    if not isinstance(value, str):
        value = json.dumps(value) if not isinstance(value, (int, float)) else str(value)
    return {"name": name, "type": "string", "value": value}


def tiled_doc(level):
    """The layout Tiled 1.8 and later writes for a map with an embedded image tileset."""
    missing = [name for name, data in level.layers if data is None]
    if missing:
        raise LevelError("layer %r is not plain data; it cannot be converted" % missing[0])
    doc = _map_keys(level)
    doc["compressionlevel"] = -1
    tiles = [{"id": k, "image": level.tiles[k], "imageheight": TILE_SIZE,
              "imagewidth": TILE_SIZE} for k in sorted(level.tiles)]
    ts = _tileset_keys(level.tileset_name, len(tiles))
    ts.update({"firstgid": level.firstgid, "tiles": tiles})
    doc["tilesets"] = [ts]
    doc["layers"] = [_tiled_layer(k + 1, name, data, level.width, level.height)
                     for k, (name, data) in enumerate(level.layers)]
    doc["nextlayerid"] = len(level.layers) + 1
    doc["nextobjectid"] = 1
    doc["properties"] = sorted((property_entry(n, v) for n, v in level.properties),
                               key=lambda p: p["name"])
    doc["tiledversion"] = TILED_VERSION
    doc["version"] = FORMAT_VERSION
    return doc


def tileset_doc():
    """The canonical tileset as a stand-alone Tiled tileset (.tsj beside images/)."""
    ts = _tileset_keys("coral_rush", len(TILE_NAMES))
    ts["tiles"] = [{"id": k, "image": "images/%s.png" % n, "imageheight": TILE_SIZE,
                    "imagewidth": TILE_SIZE} for k, n in enumerate(TILE_NAMES)]
    ts.update({"tiledversion": TILED_VERSION, "type": "tileset", "version": FORMAT_VERSION})
    return ts


# ---------------------------------------------------------------------------------------
# Check: what the game's loader refuses, plus the layout mistakes that load but build a
# board the designer did not mean.

def check_level(level):
    """Returns (errors, warnings), lists of text."""
    errors, warnings = [], []
    w, h = level.width, level.height
    if level.firstgid != 1:
        errors.append("tileset firstgid is %r; the game reads gid 1 as tile id 0, so it "
                      "must be 1" % level.firstgid)
    names = {}
    for tid, path in sorted(level.tiles.items()):
        base = image_base(path)
        names[tid] = base
        if tid >= len(TILE_NAMES) or TILE_NAMES[tid] != base:
            want = TILE_NAMES[tid] if tid < len(TILE_NAMES) else "no tile"
            errors.append("tile id %d is %r, but the game's numbering has %r there"
                          % (tid, base, want))
    for name, enc in level.encodings.items():
        errors.append("layer %r is stored as %r; save with Layer format CSV" % (name, enc))

    seen = {}
    for name, data in level.layers:
        if name not in LAYER_NAMES:
            continue
        if data is None:              # encoded; reported above
            seen[name] = None
            continue
        if name in seen:
            warnings.append("layer %r appears twice; the game appends both" % name)
        if len(data) != w * h:
            errors.append("layer %r has %d cells, the board has %dx%d = %d"
                          % (name, len(data), w, h, w * h))
        cells = []
        for k, g in enumerate(data):
            where = "layer %r cell %d (row %d, column %d)" % (name, k, k // w, k % w)
            if g < 0:
                errors.append("%s: negative value %d" % (where, g))
                cells.append(None)
                continue
            gid = g & ~GID_FLAG_MASK
            if gid == 0:
                cells.append(None)
                continue
            tid = gid - 1
            if tid not in names:
                errors.append("%s: value %d names tile id %d, which the tileset does not "
                              "have" % (where, g, tid))
                cells.append(None)
                continue
            if names[tid] not in LAYER_NAMES[name]:
                warnings.append("%s: %r does nothing in this layer" % (where, names[tid]))
            cells.append(names[tid])
        seen[name] = cells
    for name in LAYER_ORDER:
        if name not in seen:
            errors.append("layer %r is missing" % name)

    if errors:
        # The rest reads the layers' content; with a broken layer it would only add noise.
        return errors, warnings

    props = {}
    for name, value in level.properties:
        props.setdefault(name, value)
    for key in REQUIRED_PROPS:
        if key not in props:
            errors.append("property %r is missing" % key)

    def int_list(key, allow_empty):
        value = props.get(key)
        if value is None:
            return None
        if not isinstance(value, str):
            errors.append("property %r must be a string, got %r" % (key, value))
            return None
        out = []
        for part in value.split(","):
            part = part.strip()
            if part == "":
                if not allow_empty:
                    errors.append("property %r has an empty entry" % key)
                continue
            if not re.fullmatch(r"-?\d+", part):
                errors.append("property %r: %r is not an integer" % (key, part))
                continue
            out.append(int(part))
        return out

    def int_prop(key):
        value = props.get(key)
        if value is None or value == "":
            return None
        try:
            return _int_text(value, "property %r" % key)
        except LevelError as e:
            errors.append(str(e))
            return None

    items = int_list("items", False)
    weights = int_list("items_weight", False)
    if items is not None and weights is not None:
        if len(weights) < len(items):
            errors.append("'items_weight' has fewer entries than 'items'")
        elif not any(e == 1 and wt > 0 for e, wt in zip(items, weights)):
            errors.append("no colour is enabled with a positive weight; the board cannot "
                          "draw random pieces")
    rocket = props.get("rocket")
    if isinstance(rocket, str) and rocket != "":
        if "rocket_weight" not in props:
            errors.append("'rocket' is set but 'rocket_weight' is missing")
        rw = int_list("rocket_weight", False)
        rk = int_list("rocket", False)
        if rk is not None and rw is not None and len(rw) < len(rk):
            errors.append("'rocket_weight' has fewer entries than 'rocket'")
    elif rocket is not None and not isinstance(rocket, str):
        errors.append("property 'rocket' must be a string")
    for key in ("moves", "score_star_1", "score_star_2", "score_star_3", "doll"):
        if key in props:
            int_prop(key)
    for key in ("rocket_max", "collectible_max", "color_toy"):
        int_prop(key)

    targets = []
    for n in range(1, 5):
        t = int_list("target_%d" % n, False)
        if t is None or len(t) < 2:
            continue
        kind = t[0] if 1 <= t[0] <= 13 else 0
        if kind != t[0]:
            warnings.append("target_%d: goal kind %d is unknown and gives no goal" % (n, t[0]))
        targets.append((n, kind, t[1], t[2] if len(t) == 3 else 0))
    floor = seen.get("Tiles", [])
    storable = [f in PLAYABLE_FLOOR for f in floor]
    for name, what in (("items", "piece"), ("breakable", "floor layer"), ("Lock", "lock")):
        for k, cell in enumerate(seen.get(name, [])):
            if cell and k < len(storable) and not storable[k]:
                warnings.append("%s %r at row %d, column %d is on a none or pass-through "
                                "cell" % (what, cell, k // w, k % w))
    for n, kind, amount, colour in targets:
        if kind == 5:
            if colour == 0:
                warnings.append("target_%d: a collectible goal needs a colour (collectible "
                                "number); without one nothing counts for it" % n)
            signs = int_list("collectible_signs", True) or []
            nodes = int_list("collectible_node", True) or []
            if not signs and not nodes:
                warnings.append("target_%d: collectible goal but no exits "
                                "(collectible_signs, collectible_node)" % n)
            for col in signs:
                k = (h - 1) * w + col
                if not (0 <= col < w) or not storable[k]:
                    warnings.append("collectible_signs: column %d has no bottom cell that "
                                    "holds pieces, so no exit" % col)
            for k in nodes:
                if not (0 <= k < w * h):
                    warnings.append("collectible_node: %d is outside the board" % k)
        if kind == 2 and not 1 <= colour <= 6:
            warnings.append("target_%d: a piece goal needs a colour 1..6" % n)
        if kind == 4:
            layers = sum(int(c[-1]) for c in seen.get("breakable", []) if c)
            if amount > layers:
                warnings.append("target_%d asks for %d floor layers, the board has %d"
                                % (n, amount, layers))
        if kind == 9:
            locks = sum(1 for c in seen.get("Lock", []) if c)
            if amount > locks:
                warnings.append("target_%d asks for %d locks, the board has %d"
                                % (n, amount, locks))
    for key in ("rocket_maker", "collectible_maker"):
        for col in int_list(key, True) or []:
            if not 0 <= col < w:
                warnings.append("%s: column %d is outside the board" % (key, col))
    return errors, warnings


# ---------------------------------------------------------------------------------------

def board_text(level):
    """The items layer as board codes, with floor layers and locks marked beside each cell."""
    layers = dict((n, d) for n, d in level.layers if d is not None)
    names = {tid: image_base(p) for tid, p in level.tiles.items()}

    def name_at(layer, k):
        g = layers.get(layer, [0] * (level.width * level.height))[k] & ~GID_FLAG_MASK
        return names.get(g - 1) if g else None

    lines = ["     " + " ".join("%-5d" % c for c in range(level.width)).rstrip()]
    for r in range(level.height):
        cells = []
        for c in range(level.width):
            k = r * level.width + c
            floor = name_at("Tiles", k)
            piece = name_at("items", k)
            if floor == "none_tile" or floor is None:
                code = "--"
            elif floor == "pass_through_tile":
                code = "::"
            else:
                code = piece_to_code(piece) if piece else ".."
            waffle = name_at("breakable", k)
            mark = ("w" + waffle[-1]) if waffle else ""
            mark += "L" if name_at("Lock", k) else ""
            cells.append("%-5s" % (code + mark))
        lines.append("%3d  " % r + " ".join(cells).rstrip())
    return "\n".join(lines) + "\n"


def small_level():
    """A 3x3 board: all light floor, fixed pieces in three colours, one floor layer, one lock."""
    used = ["light_tile", "waffle_1", "Lock", "random_item", "bluebox", "orangebox", "redbox"]
    level = Level()
    level.width = level.height = 3
    level.tiles = {TILE_ID[n]: LEVEL_IMAGE_DIR + n + ".png" for n in used}
    g = {n: TILE_ID[n] + 1 for n in used}
    level.layers = [
        ("Tiles", [g["light_tile"]] * 9),
        ("breakable", [0, 0, 0, 0, 0, 0, 0, g["waffle_1"], 0]),
        ("items", [g["bluebox"], g["bluebox"], g["redbox"],
                   g["orangebox"], g["random_item"], g["redbox"],
                   g["orangebox"], g["orangebox"], g["bluebox"]]),
        ("Lock", [0, 0, g["Lock"], 0, 0, 0, 0, 0, 0]),
    ]
    level.properties = [
        ("items", "1,0,1,0,1,0"),
        ("items_weight", "10,0,20,0,30,0"),
        ("moves", "5"),
        ("target_1", "2,3,1"),
        ("target_2", "4,1"),
        ("target_3", "9,1"),
        ("target_4", "0,0"),
        ("score_star_1", "100"),
        ("score_star_2", "200"),
        ("score_star_3", "300"),
        ("doll", "2"),
        ("target_lbl", "small"),
    ]
    return level


# Flags Tiled sets for flipped cells: horizontal, vertical, diagonal (anti-diagonal).
FLIP_H, FLIP_V, FLIP_D = 0x80000000, 0x40000000, 0x20000000
# (layer, cell, flags): every flag alone and together, on floor, piece, floor layer and lock.
FLIP_CELLS = [("Tiles", 0, FLIP_H), ("Tiles", 4, FLIP_V), ("Tiles", 8, FLIP_D),
              ("Tiles", 6, FLIP_H | FLIP_V | FLIP_D),
              ("items", 0, FLIP_H), ("items", 2, FLIP_V), ("items", 4, FLIP_D),
              ("items", 7, FLIP_H | FLIP_V), ("items", 8, FLIP_H | FLIP_D),
              ("breakable", 7, FLIP_V | FLIP_D), ("Lock", 2, FLIP_H | FLIP_V | FLIP_D)]


def flipped(level):
    layers = [(name, list(data)) for name, data in level.layers]
    index = {name: data for name, data in layers}
    for name, k, flags in FLIP_CELLS:
        assert index[name][k] != 0, "flip flags go on cells that hold a tile"
        index[name][k] |= flags
    out = Level()
    out.__dict__.update(level.__dict__)
    out.layers = layers
    return out


# ---------------------------------------------------------------------------------------

# ---------------------------------------------------------------------------------------
# The first levels of the map: plain pieces on boards of their own sizes with colour goals, so
# a new player learns the tap before any obstacle. Their moves and star scores are measured
# like every other level's (measured.json): gentle, but a player who taps at random loses
# some of them.

def _random_board(rows, cols):
    return "\n".join(" ".join(["??"] * cols) for _ in range(rows))


FIRST_LEVELS = [
    # (rows, columns, colour flags B G O P R Y, goals)
    (6, 6, "1,1,0,0,0,1", ["2,12,1"]),
    (7, 7, "1,1,0,0,1,1", ["2,14,2", "2,14,5"]),
    (8, 6, "1,1,1,0,1,0", ["2,18,3"]),
    (8, 7, "1,0,1,1,1,0", ["2,16,4", "2,16,1"]),
    (8, 8, "1,1,0,0,1,1", ["2,14,6", "2,14,2", "2,14,5"]),
]


def first_level(k, measured):
    rows, cols, colours, goals = FIRST_LEVELS[k - 1]
    m = measured.get(k, {})
    moves, stars = m.get("moves", 30), m.get("stars", [500, 1000, 1500])
    props = [("items", colours), ("items_weight", ",".join("10" if c == "1" else "0" for c in colours.split(","))),
             ("moves", str(moves))]
    props += [("target_%d" % (i + 1), goals[i] if i < len(goals) else "0,0") for i in range(4)]
    props += [("score_star_1", str(stars[0])), ("score_star_2", str(stars[1])), ("score_star_3", str(stars[2])),
              ("doll", "1"), ("target_lbl", "Level %d" % k)]
    return build_level(_random_board(rows, cols), {}, [], props)


# ---------------------------------------------------------------------------------------
# Levels 6 to 100: the designed table in level_design.py, with the moves and star scores
# measured by the bot (measured.json; `calibrate` rewrites it).

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_design  # noqa: E402

MEASURED_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "measured.json")
LAST_LEVEL = 100


def load_measured():
    try:
        with open(MEASURED_PATH, encoding="utf-8") as f:
            return {int(k): v for k, v in json.load(f).items()}
    except FileNotFoundError:
        return {}


def _shape_cell(shape, r, c, R, C):
    """The floor code of a cell of a shaped board: '--' hole, '::' pass-through, else None."""
    if shape == "diamond" and min(r, R - 1 - r) + min(c, C - 1 - c) < 2:
        return "--"
    if shape == "hourglass" and r in (R // 2 - 1, R // 2) and (c < 2 or c >= C - 2):
        return "--"
    if shape == "notch" and r >= R - 2 and C // 2 - 1 <= c <= C // 2 + C % 2:
        return "--"
    if shape == "pass" and r == R // 2 and 1 <= c < C - 1 and c % 3 != 0:
        return "::"
    if shape == "split" and c == C // 2:
        return "--"
    if shape == "cup" and r >= R - 2 and min(c, C - 1 - c) < r - (R - 3):
        return "--"
    if shape == "roof" and min(c, C - 1 - c) + r < 2:
        return "--"
    if shape == "window" and R // 2 - 1 <= r <= R // 2 and C // 2 - 1 <= c <= C // 2 + C % 2:
        return "--"
    if shape == "chutes" and R // 2 - 1 <= r <= R // 2 + 1 and c in (2, C - 3):
        return "::"
    if shape == "comb" and r == R - 1 and c % 2 == 1:
        return "--"
    if shape == "stairs" and r >= R - 3 and C - 1 - c < r - (R - 4):
        return "--"
    if shape == "arch" and r >= R - 3 and abs(2 * c - (C - 1)) <= (2 if C % 2 else 1):
        return "--"
    if shape == "eyes" and r in (2, 3) and c in (2, C - 3):
        return "--"
    return None


_PUT_CODE = {"marsh": "MM", "choc1": "c1", "choc2": "c2", "choc3": "c3", "rock": "?k",
             "ginger": "?g", "coll1": "01", "coll2": "02", "coll3": "03"}


def designed_level(n, measured):
    d = level_design.DESIGN[n]
    R, C = d["size"]
    grid = [[_shape_cell(d["shape"], r, c, R, C) or "??" for c in range(C)] for r in range(R)]
    playable = lambda r, c: grid[r][c] not in ("--", "::")
    waffles, locks = {}, []
    for what, where in d["put"]:
        for r, c in level_design.PATTERNS[where](R, C):
            if not (0 <= r < R and 0 <= c < C) or not playable(r, c):
                continue
            if what.startswith("waffle"):
                waffles[(r, c)] = max(waffles.get((r, c), 0), int(what[-1]))
            elif what == "lock":
                if grid[r][c] == "??" and (r, c) not in locks:
                    locks.append((r, c))
            elif grid[r][c] == "??":
                grid[r][c] = _PUT_CODE[what]
    for (r, c), code in d.get("fixed", {}).items():
        if playable(r, c):
            grid[r][c] = code
    colours = level_design.colour_set(n, d["colours"])
    flags = ",".join("1" if k in colours else "0" for k in range(6))
    weights = ",".join("10" if k in colours else "0" for k in range(6))
    cells = [code for row in grid for code in row]
    # An obstacle goal asks for no more than the board holds.
    present = {4: sum(waffles.values()), 9: len(locks),
               12: sum(int(x[1]) for x in cells if re.fullmatch(r"c[1-6]", x)),
               13: cells.count("?k")}
    goals = []
    for g in d["goals"]:
        if g[0] == "c":
            goals.append("2,%d,%d" % (g[1], colours[g[2] % len(colours)] + 1))
        elif g[0] in present:
            goals.append("%d,%d" % (g[0], min(g[1], present[g[0]])))
        else:
            goals.append(",".join(str(x) for x in g))
    m = measured.get(n, {})
    stars = m.get("stars", [500, 1000, 1500])
    props = [("items", flags), ("items_weight", weights), ("moves", str(m.get("moves", 30)))]
    props += [("target_%d" % (i + 1), goals[i] if i < len(goals) else "0,0") for i in range(4)]
    kinds = {int(g.split(",")[0]) for g in goals}
    if 11 in kinds:
        props += [("rocket", flags), ("rocket_weight", weights), ("rocket_max", "2"),
                  ("rocket_maker", ",".join(str(c) for c in range(1, C - 1)))]
    if 5 in kinds:
        # Every bottom cell is an exit, and so is every cell a collectible could rest on over
        # a hole; new ones come in where the first ones start.
        signs = [c for c in range(C) if playable(R - 1, c)]
        nodes = [r * C + c for r in range(R - 1) for c in range(C)
                 if playable(r, c) and grid[r + 1][c] == "--"]
        makers = sorted({c for r in range(R) for c in range(C) if re.fullmatch(r"\d\d", grid[r][c])})
        props += [("collectible_signs", ",".join(map(str, signs)))]
        if nodes:
            props += [("collectible_node", ",".join(map(str, nodes)))]
        props += [("collectible_maker", ",".join(map(str, makers))), ("collectible_max", "2")]
    if 3 in kinds:
        props += [("color_toy", "2")]
    props += [("score_star_1", str(stars[0])), ("score_star_2", str(stars[1])),
              ("score_star_3", str(stars[2])), ("doll", str(1 + (n - 1) // 10)),
              ("target_lbl", "Level %d" % n)]
    board = "\n".join(" ".join(row) for row in grid)
    return build_level(board, waffles, locks, props)


def level_model(n, measured=None):
    measured = load_measured() if measured is None else measured
    return first_level(n, measured) if n <= len(FIRST_LEVELS) else designed_level(n, measured)


def cmd_make_levels(args):
    measured = load_measured()
    for k in range(1, LAST_LEVEL + 1):
        level = level_model(k, measured)
        _write(os.path.join(args.dir, "%d.json" % k), dumps(older_doc(level), level.width))


def run_bot(sim, path, plays, policy, seed=1, budget=None):
    cmd = [sim, "bot", path, "--plays", str(plays), "--policy", policy, "--seed", str(seed),
           "--threads", "1"]
    if budget and policy == "lookahead":
        cmd += ["--budget", str(budget), "--horizon", str(level_design.LOOKAHEAD_HORIZON)]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise LevelError("%s: bot failed: %s" % (path, r.stderr.strip()))
    return json.loads(r.stdout)


def _round50(x):
    return int(x) // 50 * 50


# The plays `make test` gives every shipped level (tests/app/shipped_levels_test.cpp): the
# greedy bot must win at least one of them, and every win must earn a star.
GATE_PLAYS, GATE_SEED = 20, 1
MIN_MOVES, MAX_MOVES = 6, 80


def calibrate_level(sim, n, work, plays, player="greedy", budget=None, hint=None):
    """The fewest moves at which the level's bot (the player-like one, `player`; the random
    tapper on the first levels) wins the level's designed share of a fixed set of seeds,
    raised until the greedy bot wins one of the test's plays; then star scores from every
    policy's wins at those moves: one star for any win, three at the player's 85th
    percentile of winning scores. With fixed seeds a bot's wins grow with the moves, so a
    bisection finds the budget; `hint`, the moves measured before, narrows where it looks."""
    want = level_design.target(n)
    policy = player if level_design.policy_of(n) == "lookahead" else level_design.policy_of(n)
    path = os.path.join(work, "%d.json" % n)

    def at(moves):
        level = level_model(n, {n: {"moves": moves}})
        _write(path, dumps(older_doc(level), level.width))

    tries = {}   # moves -> the calibrating bot's plays at those moves

    def count(p):
        # The other bots are quick: more plays keep their rates steady.
        return plays if p == "lookahead" else 5 * plays

    def rate(moves):
        if moves not in tries:
            at(moves)
            tries[moves] = run_bot(sim, path, count(policy), policy, budget=budget)
        return tries[moves]["winRate"]

    lo, hi = MIN_MOVES, MAX_MOVES
    if hint and MIN_MOVES < hint < MAX_MOVES:
        if rate(hint) >= want:
            lo, hi = max(MIN_MOVES, hint // 3), hint
        else:
            # Up in steps rather than to the most: the look-ahead bot's plays grow with the
            # moves, and a level short of its target by a move or two is the usual case.
            lo, hi = hint + 1, min(MAX_MOVES, hint + max(2, hint // 4))
            while hi < MAX_MOVES and rate(hi) < want:
                lo, hi = hi + 1, min(MAX_MOVES, hi + max(2, hi // 4))
    if lo < hi == MAX_MOVES and rate(hi) < want:
        lo = hi
    while lo < hi:
        mid = (lo + hi) // 2
        if rate(mid) >= want:
            hi = mid
        else:
            lo = mid + 1
    # A move can be worth more than the band is wide on a short level: one fewer is taken when
    # it lands nearer the target.
    if MIN_MOVES < lo < MAX_MOVES and want - rate(lo - 1) < rate(lo) - want:
        lo -= 1

    def greedy_wins(moves):
        at(moves)
        return run_bot(sim, path, GATE_PLAYS, "greedy", GATE_SEED)

    gate = greedy_wins(lo)
    while not gate["wins"] and lo < MAX_MOVES:
        lo += 1
        gate = greedy_wins(lo)
    at(lo)
    rate(lo)
    runs = {p: tries[lo] if p == policy else run_bot(sim, path, count(p), p, budget=budget)
            for p in dict.fromkeys([player, "greedy", "random"])}
    at(lo)
    wins = [b["minWinScore"] for b in list(runs.values()) + [gate] if b["wins"]]
    s1 = max(50, _round50(0.9 * min(wins))) if wins else 50
    s3 = max(s1 + 100, _round50(runs[player]["winScoreP85"]))
    s2 = max(s1 + 50, _round50((s1 + s3) / 2))
    out = {"moves": lo, "stars": [s1, s2, s3], "policy": policy}
    for p, b in runs.items():
        out["%sWinRate" % p] = b["winRate"]
    return out


def cmd_calibrate(args):
    from concurrent.futures import ThreadPoolExecutor, as_completed
    measured = load_measured()
    levels = [n for n in range(1, LAST_LEVEL + 1) if not args.only or n in args.only]
    with tempfile.TemporaryDirectory() as work:
        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(calibrate_level, args.sim, n, work, args.plays, args.policy,
                                   args.budget, measured.get(n, {}).get("moves")): n
                       for n in levels}
            for f in as_completed(futures):
                n = futures[f]
                measured[n] = f.result()
                print("level %d: %s" % (n, measured[n]), flush=True)
                # Written level by level, so a stopped run keeps what it measured.
                _write(MEASURED_PATH, json.dumps({str(k): measured[k] for k in sorted(measured)},
                                                 indent=1, sort_keys=True) + "\n")


GOAL_WORDS = {1: "score", 2: "%s pieces", 3: "marshmallows", 4: "floor layers",
              5: "collectible %s", 6: "column/row breakers", 7: "bombs", 8: "X breakers",
              9: "locks", 10: "rainbows", 11: "gingerbread", 12: "chocolate layers",
              13: "rock candy"}
FIRST_WHAT = ["the tap: groups of one colour", "two colour goals", "a bigger colour goal",
              "two goals, four colours", "three goals"]


def cmd_table(args):
    """The progression as a Markdown table, from the level files as written."""
    print("| level | introduces or mixes | goals | moves | board (columns × rows, shape, colours) | "
          "band (designed win rate) |")
    print("|---|---|---|---|---|---|")
    for n in range(1, LAST_LEVEL + 1):
        level = read_level(os.path.join(args.dir, "%d.json" % n))
        props = dict(level.properties)
        goals = []
        for k in range(1, 5):
            t = [int(x) for x in props["target_%d" % k].split(",")]
            if t[0] == 0:
                continue
            word = GOAL_WORDS[t[0]]
            if "%s" in word:
                word = word % (COLOURS[t[2] - 1] if t[0] == 2 else t[2])
            goals.append("%d %s" % (t[1], word))
        d = level_design.DESIGN.get(n)
        what = d["what"] if d else FIRST_WHAT[n - 1]
        shape = d["shape"] if d else "rect"
        band = "%s (%s%.2f)" % (level_design.band_of(n), "" if level_design.policy_of(n) == "lookahead"
                                else level_design.policy_of(n) + " ", level_design.target(n))
        colours = props["items"].count("1")
        print("| %d | %s | %s | %s | %d x %d %s, %d colours | %s |" % (
            n, what, ", ".join(goals), props["moves"], level.width, level.height,
            {"rect": "rectangle", "pass": "pass-through cells", "chutes": "pass-through columns",
             "split": "split board",
             "stairs": "stairs (a bottom corner cut in steps)", "arch": "arch (a gap under the bottom middle)",
             "eyes": "eyes (two holes up high)"}.get(shape, shape), colours, band))


def cmd_tileset(args):
    _write(args.out, dumps(tileset_doc()))


def cmd_make_999(args):
    level = build_level(LEVEL_999_BOARD, LEVEL_999_WAFFLES, LEVEL_999_LOCKS,
                        LEVEL_999_PROPERTIES)
    _write(args.out, dumps(older_doc(level), level.width))


def cmd_make_fixtures(args):
    d = args.dir
    small = small_level()
    _write(os.path.join(d, "small_3x3.json"), dumps(older_doc(small), small.width))
    _write(os.path.join(d, "small_3x3_tiled.json"), dumps(tiled_doc(small), small.width))
    _write(os.path.join(d, "flip_bits_tiled.json"),
           dumps(tiled_doc(flipped(small)), small.width))
    level = build_level(LEVEL_999_BOARD, LEVEL_999_WAFFLES, LEVEL_999_LOCKS,
                        LEVEL_999_PROPERTIES)
    _write(os.path.join(d, "999_tiled.json"), dumps(tiled_doc(level), level.width))


def cmd_to_tiled(args):
    level = read_level(args.input)
    _write(args.out, dumps(tiled_doc(level), level.width))


def cmd_check(args):
    failed = False
    for path in args.files:
        try:
            level = read_level(path)
            errors, warnings = check_level(level)
        except LevelError as e:
            errors, warnings = [str(e)], []
        for e in errors:
            print("%s: error: %s" % (path, e))
        for wmsg in warnings:
            print("%s: warning: %s" % (path, wmsg))
        if not errors:
            print("%s: ok (%s layout, %dx%d%s)" % (path, level.layout, level.width,
                                                  level.height,
                                                  ", %d warnings" % len(warnings)
                                                  if warnings else ""))
        failed = failed or bool(errors)
    return 1 if failed else 0


# ---------------------------------------------------------------------------------------
# Layouts: two levels whose boards differ only by which colours the pieces wear, or by a
# left-right mirror, play as the same level to a player. The layout is what the board is
# made of: the cells and holes, every placed piece (obstacles, collectibles, coloured
# pieces), locks, floor layers and the collectible exits. Random pieces, moves, goals and
# the colours in play are not part of it. An up-down mirror is a different level: pieces
# fall down, so turning the board over moves where they pile up, where collectibles leave
# and where gingerbread has to travel.

def _layout_cells(level):
    """Rows of (floor, piece, floor layers, lock, exit) per cell, piece colours and
    collectible numbers as found in the file."""
    w, h = level.width, level.height
    layers = dict((n, d) for n, d in level.layers if d is not None)
    names = {tid: image_base(p) for tid, p in level.tiles.items()}
    props = dict(level.properties)

    def name_at(layer, k):
        data = layers.get(layer)
        if not data or k >= len(data):
            return None
        g = data[k] & ~GID_FLAG_MASK
        return names.get(g - 1) if g else None

    def int_set(key):
        value = props.get(key)
        if not isinstance(value, str):
            return set()
        return {int(x) for x in value.split(",") if re.fullmatch(r"\s*-?\d+\s*", x)}

    signs, nodes = int_set("collectible_signs"), int_set("collectible_node")
    rows = []
    for r in range(h):
        row = []
        for c in range(w):
            k = r * w + c
            floor = name_at("Tiles", k)
            floor = {"none_tile": "-", "pass_through_tile": ":"}.get(floor, "o" if floor else "-")
            piece = name_at("items", k)
            waffle = name_at("breakable", k)
            exit_ = (r == h - 1 and c in signs) or k in nodes
            row.append((floor, piece_to_code(piece) if piece and piece != "random_item" else "",
                        waffle[-1] if waffle else "", bool(name_at("Lock", k)), exit_))
        rows.append(row)
    return rows


def _relabelled(rows):
    """The cells as text with colours and collectible numbers renamed in reading order, so a
    recoloured board reads the same."""
    colour, number, out = {}, {}, []
    for row in rows:
        for floor, code, waffle, lock, exit_ in row:
            if code and code[0] in COLOUR_LETTERS and code[1:] in _SUFFIX:
                code = "k%d%s" % (colour.setdefault(code[0], len(colour)), code[1:])
            elif re.fullmatch(r"\d\d", code):
                code = "n%d" % number.setdefault(code, len(number))
            out.append("%s%s/%s/%s/%s" % (floor, code, waffle, "L" if lock else "",
                                          "E" if exit_ else ""))
        out.append("|")
    return " ".join(out)


def layout_key(level):
    """The same text for every level that is this one recoloured or mirrored left-right."""
    rows = _layout_cells(level)
    mirrored = [list(reversed(row)) for row in rows]
    return "%dx%d " % (level.width, level.height) + min(_relabelled(rows), _relabelled(mirrored))


def same_layouts(paths, beside=()):
    """Groups (lists of paths, in the order given) of files that share a layout. Files in
    beside are compared with paths but not with each other."""
    groups = {}
    for path in list(paths) + list(beside):
        groups.setdefault(layout_key(read_level(path)), []).append(path)
    return [g for g in groups.values() if len(g) > 1 and any(p in paths for p in g)]


def cmd_layouts(args):
    groups = same_layouts(args.files, args.beside or ())
    for g in groups:
        print("same layout (up to colours and a left-right mirror): %s" % ", ".join(g))
    if groups:
        print("%d layouts are shared" % len(groups))
        return 1
    print("%d levels, every layout its own" % len(args.files))
    return 0


def cmd_show(args):
    level = read_level(args.input)
    sys.stdout.write(board_text(level))


REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def tiled_save(src, dst):
    """Has the Tiled editor itself re-save a map. Paths must be absolute: given relative ones,
    Tiled 1.8.2 writes image paths relative to the working directory instead of the file."""
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env.setdefault("XDG_RUNTIME_DIR", runtime)
        cmd = ["tiled", "--export-map", "--embed-tilesets", "json",
               os.path.abspath(src), os.path.abspath(dst)]
        r = subprocess.run(cmd, env=env, cwd=runtime, capture_output=True, text=True)
    if r.returncode != 0 or not os.path.exists(dst):
        raise LevelError("tiled failed (%d): %s" % (r.returncode, r.stderr.strip()))


def cmd_regenerate(args):
    levels = os.path.join(REPO, "assets", "Levels")
    fixtures = os.path.join(REPO, "tests", "fixtures", "levels")
    cmd_tileset(argparse.Namespace(out=os.path.join(REPO, "assets", "tiled", "coral_rush.tsj")))
    cmd_make_999(argparse.Namespace(out=os.path.join(levels, "999.json")))
    cmd_make_fixtures(argparse.Namespace(dir=fixtures))
    cmd_make_levels(argparse.Namespace(dir=levels))
    saved = os.path.join(fixtures, "999_tiled_saved.json")
    if shutil.which("tiled"):
        tiled_save(os.path.join(levels, "999.json"), saved)
    else:
        print("tiled is not installed: %s left as it was" % saved)
    # Only what this tool writes: other tests keep their own fixtures in the same folder.
    files = [os.path.join(levels, "%d.json" % n) for n in list(range(1, LAST_LEVEL + 1)) + [999]] + [
        os.path.join(fixtures, f) for f in ("999_tiled.json", "999_tiled_saved.json",
                                            "flip_bits_tiled.json", "small_3x3.json",
                                            "small_3x3_tiled.json")]
    return cmd_check(argparse.Namespace(files=files))


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("tileset", help="write the canonical tileset")
    s.add_argument("out")
    s.set_defaults(func=cmd_tileset)
    s = sub.add_parser("make-999", help="write the test level (older layout)")
    s.add_argument("out")
    s.set_defaults(func=cmd_make_999)
    s = sub.add_parser("make-fixtures", help="write the loader fixtures")
    s.add_argument("dir")
    s.set_defaults(func=cmd_make_fixtures)
    s = sub.add_parser("make-levels", help="write the first levels of the map (1.json ...)")
    s.add_argument("dir")
    s.set_defaults(func=cmd_make_levels)
    s = sub.add_parser("calibrate", help="measure moves and star scores of levels 1..100 "
                       "with the bot and rewrite measured.json")
    s.add_argument("sim", help="path to coral-sim")
    s.add_argument("--plays", type=int, default=48,
                   help="plays of the look-ahead bot a try of the moves gets (the greedy and "
                   "random bots five times as many)")
    s.add_argument("--jobs", type=int, default=5)
    s.add_argument("--only", type=int, nargs="*")
    s.add_argument("--policy", default="lookahead", choices=["lookahead", "greedy"],
                   help="the bot whose win rates meet the designed bands (levels 1-5 are "
                   "measured with the random one)")
    s.add_argument("--budget", type=int, default=level_design.LOOKAHEAD_BUDGET,
                   help="the look-ahead bot's budget")
    s.set_defaults(func=cmd_calibrate)
    s = sub.add_parser("table", help="print the progression of DIR's levels as Markdown")
    s.add_argument("dir")
    s.set_defaults(func=cmd_table)
    s = sub.add_parser("to-tiled", help="convert a level to the layout Tiled 1.8+ writes")
    s.add_argument("input")
    s.add_argument("out")
    s.set_defaults(func=cmd_to_tiled)
    s = sub.add_parser("check", help="sanity-check level files")
    s.add_argument("files", nargs="+")
    s.set_defaults(func=cmd_check)
    s = sub.add_parser("layouts", help="refuse levels that share a layout up to colours "
                       "and a left-right mirror (exit 1)")
    s.add_argument("files", nargs="+")
    s.add_argument("--beside", nargs="+", metavar="IN",
                   help="levels the files must differ from, not checked against each other")
    s.set_defaults(func=cmd_layouts)
    s = sub.add_parser("show", help="draw a level's board as text")
    s.add_argument("input")
    s.set_defaults(func=cmd_show)
    s = sub.add_parser("regenerate", help="rewrite the tileset, level 999 and the fixtures")
    s.set_defaults(func=cmd_regenerate)
    args = p.parse_args(argv)
    try:
        return args.func(args) or 0
    except LevelError as e:
        print("error: %s" % e, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
