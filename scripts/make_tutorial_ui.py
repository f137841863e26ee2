#!/usr/bin/env python3
"""Writes the tutorial's step panels (assets/ui/Level<N>Step<K>.json and the map's
Level<N>BeginStep1.json) from the table below, which is written for the levels it explains
(assets/Levels/README.md): what each step says, what it points at, and its buttons.

focus: "hint" (a group to tap; "hint N-M" one of N to M pieces), "rainbow" (the rainbow on
the board), "board", "cells R0 C0 R1 C1", "object PATH", or "" for a message with nothing to
point at.
act: True when a press in the hole goes through (a move, a booster, a slot); False when the
hole only shows and the step's own button leads on.
buttons: "next" (the next step), "ok" (ends the tutorial), "skip" (a small skip link), or an
"object PATH" left uncovered beside the hole (the armed booster strip's Cancel, which disarms it)."""
import json, os

UI = os.path.join(os.path.dirname(__file__), "..", "assets", "ui") + "/"

BAR = "object BoosterBar/"
SLOTS = "object LevelPopup(Clone)/Boosters/"
# The armed booster's strip covers the bar; its Cancel disarms, so it stays uncovered.
STRIP_CANCEL = "object ArmedStrip/Cancel"
STEPS = [
    # level, step, begin, focus, act, buttons, text
    (1, 1, False, "", False, ["next", "skip"],
     "Welcome to Coral Rush! Tap two or more touching pieces of the same colour to clear them."),
    (1, 2, False, "hint 2-4", True, ["skip"],
     "Give it a try: tap this group!"),
    (1, 3, False, "object UITop/Goals", False, ["ok"],
     "Clear 12 blue pieces to win. Each tap uses one move, so make them count!"),
    (2, 1, False, "hint 2-4", True, ["skip"],
     "Two goals this time: green and red pieces. Tap this group."),
    (2, 2, False, "hint 2-4", True, ["skip"],
     "Pieces above fall into the gaps and new ones drop in. Tap here."),
    (2, 3, False, "object UITop/Goals", False, ["ok"],
     "Each goal counts down as you clear. Finish both before the moves run out!"),
    (3, 1, False, "hint", True, ["skip"],
     "The bigger the group, the more pieces one move clears. Tap this one."),
    (3, 2, False, "hint", True, ["skip"],
     "Clearing low on the board makes more pieces fall. Tap here."),
    (3, 3, False, "hint", True, ["skip"],
     "Every piece you clear scores points and fills the star bar at the top. Tap here."),
    (3, 4, False, "hint", True, ["skip"],
     "Stuck? Wait a moment and the board shows you a good group. Tap it."),
    (3, 5, False, "object UITop/Moves", False, ["ok"],
     "Moves left to spare at the end turn into bonus points. Good luck!"),
    (4, 1, False, "hint", True, ["skip"],
     "Purple and blue to collect: keep an eye on the goal that falls behind. Tap this group."),
    (4, 2, False, "hint", True, ["skip"],
     "Look for the biggest group of a goal colour. Tap this one."),
    (4, 3, False, "", False, ["ok"],
     "No groups left? The board shuffles itself, free of charge."),
    (5, 1, False, "hint", True, ["skip"],
     "Three goals at once! Every colour counts. Tap this group."),
    (5, 2, False, "object UITop/Moves", False, ["ok"],
     "Plan ahead: save your moves for the colours that are behind."),
    (6, 1, False, "hint 5-5", False, ["ok"],
     "A group of 5 leaves a column breaker, 6 a bomb, 7 or more an X breaker. Tap these 5, then the breaker!"),
    (7, 1, False, BAR + "SingleBooster", True, ["skip"],
     "A new booster: the hammer! Tap it."),
    (7, 2, False, "board", True, [STRIP_CANCEL],
     "Now tap any piece: the hammer breaks it without using a move."),
    (9, 1, False, "object UITop/Goals", False, ["ok"],
     "Pieces a breaker clears count for your goals too. Make breakers to clear green fast!"),
    (12, 1, False, BAR + "RowBooster", True, ["skip"],
     "A new booster: the row breaker! Tap it."),
    (12, 2, False, "board", True, [STRIP_CANCEL],
     "Tap a piece to clear its whole row."),
    (13, 1, False, "board", False, ["next", "skip"],
     "A group of 10 or more that forms by itself, as pieces fall, hides a rainbow. A group you tap makes an X breaker."),
    (13, 2, False, "cells 4 3 5 4", True, ["skip"],
     "Clear these four and watch the green pieces fall together."),
    (13, 3, False, "hint 10-99", True, ["skip"],
     "Ten came together by themselves: they hide a rainbow now. Clear them to set it free!"),
    (13, 4, False, "rainbow", False, ["ok"],
     "There is your rainbow! Tap it to clear the whole board, column by column."),
    (15, 1, False, BAR + "ColumnBooster", True, ["skip"],
     "A new booster: the column breaker! Tap it."),
    (15, 2, False, "board", True, [STRIP_CANCEL],
     "Tap a piece to clear its whole column, floor layers and all."),
    (16, 1, False, "board", False, ["ok"],
     "Breakers clear the floor under every piece they hit: the quickest way through thick layers."),
    (18, 1, False, BAR + "RainbowBooster", True, ["skip"],
     "A new booster: the rainbow! Tap it."),
    (18, 2, False, "board", True, [STRIP_CANCEL],
     "Tap a piece: every piece of its colour goes at once."),
    (25, 1, False, BAR + "OvenBooster", True, ["skip"],
     "A new booster: the oven! Tap it."),
    (25, 2, False, "board", True, [STRIP_CANCEL],
     "Tap two pieces to swap them: build a bigger group or move a piece where you need it."),
    (31, 1, False, "board", False, ["ok"],
     "A shaped board: pieces fall only inside the shape. Plan your taps from the bottom up."),
    (61, 1, False, "object UITop/Goals", False, ["ok"],
     "From here on, everything you have met can come together. Read the goals before your first tap!"),
    (76, 1, False, "board", False, ["ok"],
     "Floor under locks under chocolate: break the top first, then clear what lies beneath."),
    (10, 1, True, SLOTS + "Slot1", True, [],
     "Boosters before you play! +5 Moves gives you five more moves. Tap it to take it along."),
    (20, 1, True, SLOTS + "Slot2", True, [],
     "A new head start: begin with a rainbow on the board. Tap it to take it along."),
    (23, 1, True, SLOTS + "Slot3", True, [],
     "Start with a bomb breaker on the board: tap it to take it along."),
]


def at(x, y, w, h, anchor="center"):
    return {"anchor": anchor, "anchoredPosition": [x, y], "sizeDelta": [w, h]}


def lab(text, size, color, outline=None, **k):
    d = {"text": text, "fontSize": size, "color": color}
    if outline:
        d["outline"] = {"color": outline[0], "width": outline[1]}
    d.update(k)
    return d


def button(name, picture, lip, x, y, w, h, text, op, size=56):
    return {"name": name, "rect": at(x, y, w, h),
            "image": {"picture": picture, "type": "sliced", "border": [48, 48, 48, 48]},
            "button": {"onClick": [op]}, "animator": {"preset": "pressed"},
            "children": [{"name": "Label", "rect": at(0, 8, w - 40, h - 36),
                          "label": lab(text, size, "#FFFFFFFF", (lip, 6))}]}


MASK = {"color": "#010A12C4"}


def step(level, number, begin, focus, act, buttons, text):
    name = f"Level{level}{'Begin' if begin else ''}Step{number}"
    clear = [b[len("object "):] for b in buttons if b.startswith("object ")]
    buttons = [b for b in buttons if not b.startswith("object ")]
    # About 28 characters a line at this size in the text's 700 units.
    lines = max(2, -(-len(text) // 28))
    row = 150 if buttons else 0
    panel_h = max(300, lines * 56 + 90 + row)
    kids = [
        {"name": "Guide", "rect": at(-372, 0, 200, 218), "image": {"picture": "art/UI/HelpGuide.svg",
                                                                    "preserveAspect": True, "raycastTarget": False}},
        {"name": "Text", "rect": at(100, row / 2, 720, panel_h - row - 60),
         "label": lab(text, 44, "#1B3D6BFF", wrap=True)},
    ]
    y = -panel_h / 2 + 95
    if "next" in buttons:
        kids.append(button("Next", "art/UI/ButtonGreen.svg", "#1E5A1EFF", 60, y, 300, 120, "Next", "HelpPopup.NextButtonUp"))
    if "ok" in buttons:
        kids.append(button("Ok", "art/UI/ButtonGreen.svg", "#1E5A1EFF", 60, y, 300, 120, "Got it!", "HelpPopup.SkipButtonUp"))
    if "skip" in buttons:
        kids.append({"name": "Skip", "rect": at(360 if len(buttons) > 1 else 100, y, 200, 100),
                     "button": {"onClick": ["HelpPopup.SkipButtonUp"]}, "animator": {"preset": "pressed"},
                     "image": {"color": "#00000000"},
                     "children": [{"name": "Label", "rect": at(0, 0, 200, 80),
                                   "label": lab("Skip", 42, "#4F7196FF", bold=True)}]})
    masks = [{"name": n, "rect": at(0, 0, 0, 0, "bottom-left"), "image": dict(MASK)}
             for n in ("MaskTop", "MaskBottom", "MaskLeft", "MaskRight")]
    doc = {
        "comment": f"Tutorial step: {text}",
        "name": name,
        "rect": "stretch",
        "components": [{"type": "HelpPopup", "fields": {
            "maskTop": "MaskTop", "maskBottom": "MaskBottom", "maskLeft": "MaskLeft",
            "maskRight": "MaskRight", "shield": "Shield", "frame": "Frame", "panel": "Panel",
            "arrow": "Arrow", "focus": focus, "passThrough": act,
            **({"alsoClear": clear[0]} if clear else {})}}],
        "children": masks + [
            {"name": "Shield", "rect": at(0, 0, 0, 0, "bottom-left"), "image": {"color": "#00000000"}},
            {"name": "Frame", "rect": at(0, 0, 0, 0, "bottom-left"),
             "image": {"picture": "art/UI/HelpFrame.svg", "type": "sliced", "border": [40, 40, 40, 40],
                       "raycastTarget": False}},
            {"name": "Panel", "rect": at(0, 0, 1000, panel_h, "bottom-left"),
             "image": {"picture": "art/UI/Panel.svg", "type": "sliced", "border": [48, 48, 48, 56]},
             "animator": {"preset": "popup"}, "children": kids},
            {"name": "Point", "rect": at(0, 0, 0, 0, "bottom-left")},
            {"name": "Arrow", "rect": at(0, 0, 120, 150, "bottom-left"),
             "image": {"picture": "art/UI/HelpArrow.svg", "preserveAspect": True, "raycastTarget": False}},
        ]}
    if level == 25 and number == 2:
        # The oven swaps two pieces: a second arrow bobs beside the first.
        doc["children"].append({"name": "Arrow2", "rect": at(0, 0, 120, 150, "bottom-left"),
                                "image": {"picture": "art/UI/HelpArrow.svg", "preserveAspect": True,
                                          "raycastTarget": False}})
    with open(UI + name + ".json", "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


for s in STEPS:
    step(*s)
