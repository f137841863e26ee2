"""The designed progression of levels 6 to 100: what each level brings, its board, goals and
the difficulty it aims at. level_tool.py turns each entry into a Tiled map; the moves and
star scores come from measured play (measured.json, written by `level_tool.py calibrate`).

A level is built from:
  size        (rows, columns)
  shape       rect | diamond (corners cut) | hourglass (a waist of holes) | notch (a hole
              in the bottom middle) | pass (pass-through cells across the middle row) |
              split (a column of holes down the middle: two boards side by side) | cup
              (bottom corners cut in steps) | roof (top corners cut) | window (a hole in the
              middle) | chutes (pass-through columns through the middle rows) | comb (holes
              under every other bottom cell) | stairs (one bottom corner cut in steps) |
              arch (a gap three rows high under the bottom middle) | eyes (two holes up high)
  colours     how many piece colours are in play (the first N of a fixed rotation)
  goals       up to four (kind, amount[, colour]) in the level file's goal numbering
  put         obstacles: (what, where) with what one of waffle1..3, marsh, choc1..3, rock,
              lock, ginger, coll1..3 and where a named cell pattern (see PATTERNS)
  band        breather | easy | medium | hard: its chapter's target win rate (CHAPTER_BANDS)
"""

# The designed ramp: per chapter of ten levels, the win rate of the look-ahead bot
# (`coral-sim bot --policy lookahead`, the player-like one) each band aims at. Inside a chapter
# the bands make the saw tooth (a breather, easy levels, medium ones, a hard closer); from one
# chapter to the next every band sits lower, so the last chapters' easy levels ask about what
# the first chapters' medium ones did. "first" is the tap's first lessons, levels 1 to 5,
# measured with the random tapper instead: a newcomer who taps any group wins three plays in
# four, anyone who aims at the goals nearly always.
BAND_NAMES = ("first", "breather", "easy", "medium", "hard")
CHAPTER_BANDS = {
    # chapter: first (random tapper), breather, easy, medium, hard
    1: (0.75, 0.97, 0.93, 0.82, 0.70),
    2: (None, 0.96, 0.91, 0.79, 0.66),
    3: (None, 0.95, 0.89, 0.76, 0.61),
    4: (None, 0.94, 0.87, 0.72, 0.57),
    5: (None, 0.93, 0.85, 0.68, 0.52),
    6: (None, 0.92, 0.84, 0.64, 0.48),
    7: (None, 0.91, 0.82, 0.60, 0.43),
    8: (None, 0.90, 0.81, 0.56, 0.39),
    9: (None, 0.89, 0.79, 0.52, 0.34),
    10: (None, 0.88, 0.78, 0.48, 0.30),
}
# The look-ahead bot's budget (plays ahead per tap) the bands are measured at: a player who
# thinks a few taps ahead, and cheap enough to measure the whole map in half an hour.
LOOKAHEAD_BUDGET = 12
# Its plays ahead run to the level's end (`--horizon 0`): the levels were measured so.
LOOKAHEAD_HORIZON = 0
# A measured win rate within this much of its target is on the design.
BAND_HALF_WIDTH = 0.07
FIRST_LEVELS_BAND = "first"


def chapter(level):
    return (level - 1) // 10 + 1


def band_of(level):
    return DESIGN[level]["band"] if level in DESIGN else FIRST_LEVELS_BAND


def policy_of(level):
    """The bot whose win rate the level's band is designed for."""
    return "random" if band_of(level) == FIRST_LEVELS_BAND else "lookahead"


def target(level):
    """The designed win rate on the level of the bot policy_of names."""
    rate = CHAPTER_BANDS[chapter(level)][BAND_NAMES.index(band_of(level))]
    assert rate is not None, "level %d: no %s band in its chapter" % (level, band_of(level))
    return rate


def band_range(level):
    t = target(level)
    return max(0.0, t - BAND_HALF_WIDTH), min(1.0, t + BAND_HALF_WIDTH)


# Colour rotation: levels differ in which colours they use, not only how many.
COLOUR_SETS = [(0, 1, 4, 5, 2, 3), (1, 2, 3, 0, 5, 4), (2, 4, 0, 5, 1, 3),
               (3, 5, 1, 2, 0, 4), (4, 0, 2, 3, 5, 1), (5, 3, 4, 1, 2, 0)]


def colour_set(level, n):
    return sorted(COLOUR_SETS[level % len(COLOUR_SETS)][:n])


# Cell patterns: functions of (rows, cols) to a list of (row, col).
def _rows(a, b):
    return lambda R, C: [(r, c) for r in range(R - b, R - a) for c in range(C)]


PATTERNS = {
    "bottom2": _rows(0, 2),                      # the two bottom rows
    "bottom3": _rows(0, 3),
    "band_mid": lambda R, C: [(R // 2, c) for c in range(C)] + [(R // 2 - 1, c) for c in range(C)],
    "centre": lambda R, C: [(r, c) for r in range(R // 2 - 1, R // 2 + 2)
                            for c in range(C // 2 - 1, C // 2 + 2)],
    "corners": lambda R, C: [(r, c) for r in (R - 1, R - 2) for c in (0, 1, C - 2, C - 1)],
    "sides": lambda R, C: [(r, c) for r in range(R // 2, R) for c in (0, C - 1)],
    "cross": lambda R, C: [(R // 2, c) for c in range(1, C - 1)] + [(r, C // 2) for r in range(2, R - 1)
                                                                   if r != R // 2],
    "checker_low": lambda R, C: [(r, c) for r in range(R - 3, R) for c in range(C) if (r + c) % 2 == 0],
    "top_row": lambda R, C: [(0, c) for c in range(1, C - 1, 2)],
    "top_mid": lambda R, C: [(0, C // 2)],
    "top_two": lambda R, C: [(0, 1), (0, C - 2)],
    "top_three": lambda R, C: [(0, 1), (0, C // 2), (0, C - 2)],
    "ring": lambda R, C: [(r, c) for r in range(R - 4, R - 1) for c in range(1, C - 1)
                          if r in (R - 4, R - 2) or c in (1, C - 2)],
    "low_line": lambda R, C: [(R - 3, c) for c in range(C)],
    "pillars": lambda R, C: [(r, c) for r in range(R - 4, R) for c in (2, C - 3)],
    "pairs": lambda R, C: [(R - 2, c) for c in range(0, C, 3)] + [(R - 4, c) for c in range(1, C, 3)],
    "diagonal": lambda R, C: [(R - 1 - k, k) for k in range(min(R, C))],
    "stripes": lambda R, C: [(r, c) for r in range(R - 4, R) for c in range(1, C, 3)],
    "vee": lambda R, C: [(R - 1 - abs(c - C // 2), c) for c in range(C) if abs(c - C // 2) < 4],
    "top_band": lambda R, C: [(r, c) for r in (2, 3) for c in range(1, C - 1)],
}


def L(what, size, shape, colours, goals, put, band, fixed=None):
    return dict(what=what, size=size, shape=shape, colours=colours, goals=goals, put=put,
                band=band, fixed=fixed or {})


def fixed_cells(rows):
    """Pieces a tutorial counts on, as board text: one string a row, two characters a cell
    ('??' leaves the cell to the draw)."""
    return {(r, c): code for r, row in enumerate(rows) for c, code in enumerate(row.split())
            if code != "??"}


# Level 6: a line of exactly five blue pieces that nothing of its colour touches, the group
# its tutorial step asks to tap.
LEVEL6_FIXED = fixed_cells([
    "?? ?? ?? ?? ?? ?? ??",
    "?? ?? ?? ?? ?? ?? ??",
    "?? ?? ?? ?? ?? ?? ??",
    "?? ?? ?? ?? ?? ?? ??",
    "?? ?? ?? ?? ?? ?? ??",
    "?? G  R  Y  G  R  ??",
    "Y  B  B  B  B  B  G ",
    "?? R  Y  G  R  Y  ??",
])

# Level 13: two groups of five green pieces kept apart by four orange ones; clearing the
# orange drops the upper five onto the lower five, a group of 10 that forms by itself.
LEVEL13_FIXED = fixed_cells([
    "?? ?? P  O  P  P  ?? ??",
    "?? ?? O  G  P  O  ?? ??",
    "?? ?? P  G  G  P  ?? ??",
    "?? ?? O  G  G  O  ?? ??",
    "?? ?? P  O  O  P  ?? ??",
    "?? ?? P  O  O  P  ?? ??",
    "?? ?? O  G  G  O  ?? ??",
    "?? ?? P  G  G  P  ?? ??",
    "?? ?? O  G  O  O  ?? ??",
])


# Goal numbering: 2 colour, 3 marshmallow, 4 floor layers, 5 collectible, 6 column/row
# breakers, 7 bombs, 8 X breakers, 9 locks, 10 rainbows, 11 gingerbread, 12 chocolate,
# 13 rock candy. A colour goal's colour is given as an index into the level's colours (c0..),
# resolved when the level is built.
DESIGN = {
    # --- 6-10: the breakers made by big groups
    6: L("column and row breakers: tap a group of 5", (8, 7), "rect", 4, [(6, 2)], [], "easy",
         fixed=LEVEL6_FIXED),
    7: L("bomb breakers: a group of 6; the single breaker booster opens", (7, 8), "rect", 4, [(7, 1)], [], "easy"),
    8: L("X breakers: a group of 7 or more", (9, 7), "rect", 4, [(8, 1)], [], "easy"),
    9: L("breakers mixed with a colour goal", (9, 8), "rect", 4, [(6, 2), ("c", 20, 0)], [], "medium"),
    10: L("closing level: every breaker and colours; the five-moves pre-level booster opens", (9, 9), "rect", 5,
          [(6, 2), (7, 1), ("c", 24, 1)], [], "hard"),
    # --- 11-20: marks, the rainbow, floor layers, marshmallow
    11: L("breather: two colour goals", (6, 7), "rect", 4, [("c", 16, 0), ("c", 16, 2)], [], "breather"),
    12: L("marks of 6: an untapped group of 6 leaves a breaker; the row breaker booster opens", (10, 8), "rect", 3,
          [(6, 4)], [], "easy"),
    13: L("the rainbow: a group of 10 that forms by itself leaves one", (9, 8), "rect", 3, [(10, 1)], [],
          "easy", fixed=LEVEL13_FIXED),
    14: L("floor layers (waffle), one layer", (8, 8), "rect", 4, [(4, 16)], [("waffle1", "bottom2")], "easy"),
    15: L("floor layers, two layers; the column breaker booster opens", (8, 8), "rect", 4, [(4, 24)], [("waffle2", "centre"), ("waffle1", "corners")], "easy"),
    16: L("floor layers with breakers", (9, 8), "rect", 4, [(4, 24), (6, 2)], [("waffle1", "bottom3")], "medium"),
    17: L("marshmallow", (8, 8), "rect", 4, [(3, 16)], [("marsh", "band_mid")], "easy"),
    18: L("marshmallow and a colour; the rainbow booster opens", (8, 8), "rect", 4, [(3, 10), ("c", 18, 1)], [("marsh", "cross")], "medium"),
    19: L("marshmallow over floor layers", (9, 8), "rect", 4, [(3, 8), (4, 16)], [("marsh", "band_mid"), ("waffle1", "bottom2")], "medium"),
    20: L("closing level: layers, marshmallow, bombs; the rainbow pre-level booster opens", (9, 9), "rect", 4, [(4, 27), (3, 10), (7, 1)],
          [("waffle1", "bottom3"), ("marsh", "band_mid")], "hard"),
    # --- 21-30: chocolate, rock candy, the first shaped board
    21: L("breather: big groups", (10, 7), "rect", 3, [("c", 25, 0)], [], "breather"),
    22: L("chocolate, one layer", (8, 8), "rect", 4, [(12, 8)], [("choc1", "corners")], "easy"),
    23: L("chocolate, more layers; the bomb pre-level booster opens", (8, 8), "rect", 4, [(12, 14), ("c", 14, 0)],
          [("choc2", "pillars")], "medium"),
    24: L("chocolate over floor layers", (9, 8), "rect", 4, [(12, 8), (4, 16)], [("choc1", "corners"), ("waffle1", "bottom2")], "medium"),
    25: L("rock candy; the oven booster opens", (8, 8), "rect", 4, [(13, 8)], [("rock", "pillars")], "easy"),
    26: L("rock candy and a colour", (8, 8), "rect", 4, [(13, 8), ("c", 18, 1)], [("rock", "pairs")], "medium"),
    27: L("rock candy and chocolate", (9, 8), "rect", 4, [(13, 6), (12, 8)], [("rock", "pairs"), ("choc1", "corners")], "medium"),
    28: L("a shaped board: the diamond", (9, 9), "diamond", 4, [("c", 20, 0), ("c", 20, 1)], [], "easy"),
    29: L("marshmallow and rock candy", (9, 8), "rect", 4, [(3, 10), (13, 6)], [("marsh", "band_mid"), ("rock", "pairs")], "medium"),
    30: L("closing level: chocolate, rock candy, layers on the diamond", (9, 9), "diamond", 4, [(12, 12), (13, 6), (4, 18)],
          [("choc2", "pillars"), ("rock", "pairs"), ("waffle1", "bottom2")], "hard"),
    # --- 31-40: locks, pass-through cells, shapes
    31: L("breather: a board cut at the top", (9, 9), "roof", 3, [("c", 24, 0)], [], "breather"),
    32: L("locks", (8, 8), "rect", 4, [(9, 8)], [("lock", "low_line")], "easy"),
    33: L("locks and a colour", (8, 8), "rect", 4, [(9, 8), ("c", 18, 2)], [("lock", "sides")], "medium"),
    34: L("locks over floor layers", (9, 8), "rect", 4, [(9, 8), (4, 16)], [("lock", "low_line"), ("waffle1", "bottom2")], "medium"),
    35: L("locks and chocolate", (9, 8), "rect", 4, [(9, 8), (12, 8)], [("lock", "pillars"), ("choc1", "corners")], "medium"),
    36: L("pass-through cells: pieces fall through the gap", (9, 8), "pass", 4, [("c", 22, 0)], [], "easy"),
    37: L("pass-through cells and floor layers", (9, 8), "pass", 4, [(4, 16)], [("waffle1", "bottom2")], "medium"),
    38: L("a shaped board: the hourglass", (10, 9), "hourglass", 4, [("c", 20, 0), ("c", 20, 3)], [], "medium"),
    39: L("locks and rock candy", (9, 8), "rect", 4, [(9, 8), (13, 6)], [("lock", "low_line"), ("rock", "pairs")], "medium"),
    40: L("closing level: locks, chocolate, a pass-through row", (9, 8), "pass", 5, [(9, 8), (12, 8), ("c", 20, 0)],
          [("lock", "low_line"), ("choc1", "corners")], "hard"),
    # --- 41-50: gingerbread
    41: L("breather: a notched board", (9, 8), "notch", 3, [("c", 24, 1)], [], "breather"),
    42: L("gingerbread: bring it down", (8, 8), "rect", 4, [(11, 2)], [("ginger", "top_two")], "easy"),
    43: L("gingerbread and a colour", (9, 8), "rect", 4, [(11, 2), ("c", 18, 0)], [("ginger", "top_two")], "medium"),
    44: L("gingerbread over floor layers", (9, 8), "rect", 4, [(11, 2), (4, 16)], [("ginger", "top_two"), ("waffle1", "bottom2")], "medium"),
    45: L("gingerbread and locks", (9, 8), "rect", 4, [(11, 2), (9, 8)], [("ginger", "top_two"), ("lock", "low_line")], "medium"),
    46: L("gingerbread on the diamond", (9, 9), "diamond", 4, [(11, 2)], [("ginger", "top_mid")], "medium"),
    47: L("gingerbread and chocolate", (9, 8), "rect", 4, [(11, 2), (12, 8)], [("ginger", "top_two"), ("choc1", "corners")], "medium"),
    48: L("gingerbread and marshmallow", (9, 8), "rect", 4, [(11, 2), (3, 8)], [("ginger", "top_two"), ("marsh", "band_mid")], "medium"),
    49: L("gingerbread, rock candy and a colour", (9, 8), "rect", 4, [(11, 2), (13, 6), ("c", 16, 2)], [("ginger", "top_two"), ("rock", "pairs")], "medium"),
    50: L("closing level: gingerbread, locks, layers", (9, 9), "rect", 4, [(11, 3), (9, 9), (4, 18)],
          [("ginger", "top_three"), ("lock", "low_line"), ("waffle1", "bottom2")], "hard"),
    # --- 51-60: collectibles and their exits
    51: L("breather: the hourglass", (10, 8), "hourglass", 3, [("c", 24, 0)], [], "breather"),
    52: L("collectibles: bring the shell to an exit", (8, 8), "rect", 4, [(5, 1, 1)], [("coll1", "top_mid")], "easy"),
    53: L("two kinds of collectible", (8, 8), "rect", 4, [(5, 1, 1), (5, 1, 2)], [("coll1", "top_two"), ("coll2", "top_mid")], "easy"),
    54: L("collectibles over floor layers", (9, 8), "rect", 4, [(5, 2, 1), (4, 16)], [("coll1", "top_two"), ("waffle1", "bottom2")], "medium"),
    55: L("collectibles and locks", (9, 8), "rect", 4, [(5, 2, 1), (9, 8)], [("coll1", "top_two"), ("lock", "low_line")], "medium"),
    56: L("collectibles through pass-through cells", (9, 8), "pass", 4, [(5, 2, 1)], [("coll1", "top_two")], "medium"),
    57: L("collectibles and chocolate", (9, 8), "rect", 4, [(5, 2, 2), (12, 8)], [("coll2", "top_two"), ("choc1", "corners")], "medium"),
    58: L("collectibles and a colour", (9, 8), "rect", 4, [(5, 2, 1), ("c", 20, 1)], [("coll1", "top_two")], "medium"),
    59: L("collectibles, rock candy and marshmallow", (9, 8), "rect", 4, [(5, 2, 3), (13, 6), (3, 8)],
          [("coll3", "top_two"), ("rock", "pairs"), ("marsh", "band_mid")], "medium"),
    60: L("closing level: collectibles, gingerbread, locks on the notched board", (9, 9), "notch", 4, [(5, 2, 1), (11, 2), (9, 9)],
          [("coll1", "top_two"), ("ginger", "top_mid"), ("lock", "low_line")], "hard"),
}

# 61-80: every mechanic mixed with the others, two groups of ten, each closed by a hard level
# and opened by a breather on a shape of its own.
_MIXES = [
    ("floor layers, two deep, and breakers", "rect", [(4, 32), (7, 1)], [("waffle2", "bottom2")]),
    ("chocolate two deep", "rect", [(12, 16)], [("choc2", "corners")]),
    ("locks on a ring", "rect", [(9, 14), ("c", 16, 0)], [("lock", "ring")]),
    ("marshmallow on the hourglass", "hourglass", [(3, 14)], [("marsh", "band_mid")]),
    ("gingerbread through pass-through cells", "pass", [(11, 2)], [("ginger", "top_two")]),
    ("collectibles on a notched board", "notch", [(5, 2, 1), (5, 1, 2)], [("coll1", "top_two"), ("coll2", "top_mid")]),
    ("rock candy in a checker", "rect", [(13, 12)], [("rock", "checker_low")]),
    ("floor layers under locks and chocolate", "rect", [(4, 16), (9, 8), (12, 8)],
     [("waffle1", "bottom2"), ("lock", "low_line"), ("choc1", "corners")]),
]
_SIZES = [(9, 8), (9, 9), (10, 8), (10, 9)]
# The plain boards of these mixes get shapes the map had not shown yet.
_NEW_SHAPES = {62: "stairs", 63: "eyes", 68: "stairs", 75: "stairs", 76: "arch", 77: "eyes",
               79: "arch"}


def _fill_mixed():
    for group in range(2):
        base = 61 + 10 * group
        DESIGN[base] = L("breather: colours on the %s" % ["split board", "arch"][group], (9, 9),
                         ["split", "arch"][group], 3, [("c", 24, 0)], [], "breather")
        for k in range(1, 9):
            what, shape, goals, put = _MIXES[(k - 1 + 3 * group) % len(_MIXES)]
            extra = []
            if group >= 1 and not any(g[0] == "c" for g in goals) and len(goals) < 3:
                extra.append(("c", 14 + 2 * group, k % 3))
            band = "medium" if (k + group) % 3 else "easy"
            shape = _NEW_SHAPES.get(base + k, shape)
            DESIGN[base + k] = L(what + (" and a colour" if extra else "") +
                                 (" on the %s" % shape if base + k in _NEW_SHAPES else ""),
                                 _SIZES[(k + group) % 4], shape, 4, goals + extra, put, band)
        closers = [
            ("closing level: layers, gingerbread, collectibles", "rect", 4, [(4, 16), (11, 2), (5, 1, 1)],
             [("waffle1", "bottom2"), ("ginger", "top_two"), ("coll1", "top_mid")]),
            ("closing level: chocolate, rock candy, locks on the hourglass", "hourglass", 4,
             [(12, 8), (13, 4), (9, 9)], [("choc1", "corners"), ("rock", "pillars"), ("lock", "low_line")]),
        ]
        what, shape, n, goals, put = closers[group]
        DESIGN[base + 9] = L(what, (9, 9) if shape != "hourglass" else (10, 9), shape, n, goals, put, "hard")


_fill_mixed()

# 81-100: the mixes again, on the newer shapes and in pairings the earlier groups did not
# make, so no board repeats one already played.
DESIGN.update({
    # --- 81-90: the cup, the comb, pass-through columns
    81: L("breather: colours on the cup board", (9, 8), "cup", 3, [("c", 24, 0)], [], "breather"),
    82: L("rock candy and floor layers on the cup board", (10, 9), "cup", 4, [(13, 8), (4, 14)],
          [("rock", "pillars"), ("waffle1", "bottom2")], "easy"),
    83: L("chocolate and locks on the split board", (9, 9), "split", 4, [(9, 12), (12, 8)],
          [("choc1", "corners"), ("lock", "ring")], "medium"),
    84: L("gingerbread past pass-through columns over floor layers two deep", (10, 9), "chutes", 4,
          [(11, 2), (4, 18)], [("ginger", "top_two"), ("waffle2", "centre")], "medium"),
    85: L("collectibles on the comb board and a colour", (9, 8), "comb", 4, [(5, 2, 1), ("c", 18, 1)],
          [("coll1", "top_two")], "easy"),
    86: L("marshmallow and chocolate around a window", (10, 9), "window", 4, [(3, 12), (12, 8)],
          [("choc1", "corners"), ("marsh", "cross")], "medium"),
    87: L("rock candy in a checker and locks high up, under the roof", (10, 8), "roof", 4,
          [(13, 10), (9, 10)], [("rock", "checker_low"), ("lock", "top_band")], "medium"),
    88: L("floor layers three deep on a diagonal and a colour", (9, 9), "rect", 4, [(4, 24), ("c", 16, 2)],
          [("waffle3", "diagonal")], "easy"),
    89: L("collectibles and gingerbread through pass-through cells", (10, 9), "pass", 4,
          [(5, 2, 1), (11, 2)], [("coll1", "top_two"), ("ginger", "top_three")], "medium"),
    90: L("closing level: marshmallow, layers, bombs on the split board", (9, 9), "split", 4,
          [(3, 10), (4, 24), (7, 1)], [("waffle1", "bottom3"), ("marsh", "band_mid")], "hard"),
    # --- 91-100: the window, the roof, and everything together
    91: L("breather: colours on the window board", (9, 8), "window", 3, [("c", 24, 0)], [], "breather"),
    92: L("chocolate two deep on the cup board and a colour", (9, 8), "cup", 4, [(12, 16), ("c", 20, 0)],
          [("choc2", "pillars")], "medium"),
    93: L("locks and marshmallow across pass-through columns", (9, 9), "chutes", 4, [(9, 6), (3, 10)],
          [("marsh", "band_mid"), ("lock", "pairs")], "medium"),
    94: L("marshmallow in a vee under the roof and a colour", (10, 8), "roof", 4, [(3, 10), ("c", 20, 1)],
          [("marsh", "vee")], "easy"),
    95: L("gingerbread and rock candy on the split board", (10, 9), "split", 4, [(11, 2), (13, 8)],
          [("ginger", "top_two"), ("rock", "stripes")], "medium"),
    96: L("collectibles around the window, with locks", (9, 8), "window", 4, [(5, 2, 1), (9, 8)],
          [("coll1", "top_two"), ("lock", "low_line")], "medium"),
    97: L("rock candy in a vee and a floor line on the comb board", (9, 9), "comb", 4,
          [(13, 7), (4, 9)], [("rock", "vee"), ("waffle1", "low_line")], "easy"),
    98: L("floor layers under locks and chocolate on the hourglass", (10, 8), "hourglass", 4,
          [(4, 14), (9, 8), (12, 8)], [("waffle1", "bottom2"), ("lock", "low_line"), ("choc1", "corners")],
          "medium"),
    99: L("floor layers two deep, bombs and a colour on the cup board", (10, 9), "cup", 4,
          [(4, 24), (7, 1), ("c", 20, 2)], [("waffle2", "bottom2")], "medium"),
    100: L("final level: a little of everything around the window", (10, 9), "window", 4,
           [(4, 18), (9, 9), (11, 2), (5, 1, 1)],
           [("waffle1", "bottom2"), ("lock", "top_band"), ("ginger", "top_two"), ("coll1", "top_mid")], "hard"),
})
assert sorted(DESIGN) == list(range(6, 101))
