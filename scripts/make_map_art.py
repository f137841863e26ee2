#!/usr/bin/env python3
"""Coral Rush level map art: the four depth bands (shallow lagoon, coral reef, kelp forest,
deep trench) as tiles that repeat down the map, the joins between them, the surface with the
boat the dive starts from, the trail's dash, the level buttons (locked, current, opened), the
pointer over the current level, the top bar's plates and the button that finds the current
level; written as SVG under assets/art/Map/.

Usage:
    python3 scripts/make_map_art.py

A viewBox unit is one reference pixel of a 1080 x 1920 screen, as in make_ui_art.py, whose
building blocks and rules this shares: plain SVG 1.1 shapes and gradients only (nanosvg draws
them), no text. Band tiles repeat vertically, so every shape on them stays clear of the top
and bottom edges and both edges have the band's flat colour. Python 3 standard library only;
output is deterministic (the scattered shapes come from a seeded generator).
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ART, Doc, circle, ellipse, f, mix, path, poly, rect, star_pts  # noqa: E402
from make_ui_art import GOLD, GREY, OUT, candy_disc, sparkle, white_fade  # noqa: E402

MAP = os.path.join(ART, "Map")
W = 1080
TILE_H = 1200

# Band colours, top of the map to the bottom: (water, darker water, decoration base, light)
BANDS = {
    "Lagoon": ("#43c9dc", "#2fb0cc", "#f7e2a8", "#b8f4ff"),
    "Reef": ("#2a97c9", "#1f7fb4", "#ff7f6e", "#8fdcf7"),
    "Kelp": ("#17698a", "#12587a", "#4fae4a", "#5fc0d8"),
    "Trench": ("#0b2a4e", "#081f3d", "#3b4f7a", "#63f2ff"),
}
ORDER = ["Lagoon", "Reef", "Kelp", "Trench"]


def save(name, doc):
    os.makedirs(MAP, exist_ok=True)
    with open(os.path.join(MAP, name + ".svg"), "w", encoding="utf-8") as fh:
        fh.write(doc.render())


# ---------------------------------------------------------------------------
# Sea-floor and water decorations
# ---------------------------------------------------------------------------

def bubbles(doc, rng, n, x0, x1, y0, y1, col="#ffffff", op=0.35):
    for _ in range(n):
        x, y, r = rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(5, 16)
        doc.add(circle(x, y, r, "none", stroke=col, stroke_width="3", stroke_opacity=f(op)))
        doc.add(circle(x - r * 0.35, y - r * 0.35, r * 0.25, col, opacity=f(op)))


def light_rays(doc, h, col, op):
    for x, w, lean in ((180, 120, 120), (520, 90, 160), (820, 140, 110)):
        doc.add(poly([(x, 0), (x + w, 0), (x + w + lean, h), (x + lean - w * 0.3, h)], col, opacity=f(op)))


def fish(doc, x, y, s, col, flip=False):
    k = -1 if flip else 1
    body = "M%s,%s Q%s,%s %s,%s Q%s,%s %s,%sZ" % (
        f(x - 30 * s * k), f(y), f(x), f(y - 18 * s), f(x + 30 * s * k), f(y),
        f(x), f(y + 18 * s), f(x - 30 * s * k), f(y))
    doc.add(path(body, col))
    doc.add(poly([(x - 26 * s * k, y), (x - 46 * s * k, y - 14 * s), (x - 46 * s * k, y + 14 * s)], col))
    doc.add(circle(x + 16 * s * k, y - 4 * s, 3.5 * s, "#ffffff", opacity="0.8"))


def starfish(doc, cx, cy, r, col, rot):
    pts = [(cx + x, cy + y) for x, y in star_pts(5, r, r * 0.45, rot)]
    doc.add(poly([(x, y + 4) for x, y in pts], "#000000", opacity="0.18"))
    doc.add(poly(pts, col, stroke=mix(col, "#000000", 0.35), stroke_width="3", stroke_linejoin="round"))
    for x, y in star_pts(5, r * 0.55, r * 0.2, rot)[::2]:
        doc.add(circle(cx + x, cy + y, 3, "#ffffff", opacity="0.55"))


def shell(doc, cx, cy, s, col):
    doc.add(path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%sZ" % (
        f(cx - 30 * s), f(cy + 12 * s), f(cx), f(cy - 46 * s), f(cx + 30 * s), f(cy + 12 * s),
        f(cx), f(cy + 24 * s), f(cx - 30 * s), f(cy + 12 * s)), col, stroke=mix(col, "#000000", 0.3),
        stroke_width="3"))
    for k in (-2, -1, 0, 1, 2):
        doc.add(path("M%s,%s L%s,%s" % (f(cx), f(cy + 18 * s), f(cx + k * 11 * s), f(cy - 24 * s + abs(k) * 8 * s)),
                     stroke=mix(col, "#000000", 0.3), stroke_width="2.5", stroke_linecap="round"))


def coral_branch(doc, x, y, h, col, rng, depth=0, ang=-90.0):
    """A branching coral rooted at x, y, growing about h towards ang (degrees)."""
    x2 = x + math.cos(math.radians(ang)) * h
    y2 = y + math.sin(math.radians(ang)) * h
    w = max(8.0, 26 - depth * 7)
    bend = rng.uniform(-16, 16)
    d = "M%s,%s Q%s,%s %s,%s" % (f(x), f(y), f((x + x2) / 2 + bend), f((y + y2) / 2), f(x2), f(y2))
    doc.add(path(d, stroke=mix(col, "#000000", 0.3), stroke_width=f(w + 6), stroke_linecap="round"))
    doc.add(path(d, stroke=col, stroke_width=f(w), stroke_linecap="round"))
    if depth < 2:
        for turn in (-28, 26):
            coral_branch(doc, x2, y2, h * 0.62, col, rng, depth + 1, ang + turn + rng.uniform(-8, 8))
    else:
        doc.add(circle(x2, y2, w * 0.8, mix(col, "#ffffff", 0.4)))


def kelp(doc, x, y_bottom, h, col, sway, width=22):
    pts = []
    n = 8
    for i in range(n + 1):
        t = i / float(n)
        pts.append((x + math.sin(t * math.pi * 2 + sway) * 26 * t, y_bottom - h * t))
    d = "M%s,%s" % (f(pts[0][0]), f(pts[0][1]))
    for a, b in zip(pts[1::2], pts[2::2]):
        d += " Q%s,%s %s,%s" % (f(a[0]), f(a[1]), f(b[0]), f(b[1]))
    doc.add(path(d, stroke=mix(col, "#000000", 0.35), stroke_width=f(width + 6), stroke_linecap="round"))
    doc.add(path(d, stroke=col, stroke_width=f(width), stroke_linecap="round"))
    for i in range(2, n, 2):
        px, py = pts[i]
        side = 1 if i % 4 == 0 else -1
        doc.add(ellipse(px + side * 22, py, 24, 10, mix(col, "#ffffff", 0.15),
                        transform="rotate(%d %s %s)" % (side * -30, f(px + side * 22), f(py))))


def rock(doc, cx, cy, w, h, col):
    doc.add(path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (
        f(cx - w), f(cy), f(cx - w * 0.7), f(cy - h * 1.3), f(cx), f(cy - h), f(cx + w * 0.8), f(cy - h * 1.2),
        f(cx + w), f(cy)), col))
    doc.add(path("M%s,%s Q%s,%s %s,%s" % (f(cx - w * 0.5), f(cy - h * 0.7), f(cx), f(cy - h * 1.05), f(cx + w * 0.4),
                                          f(cy - h * 0.8)), stroke="#ffffff", stroke_width="4", stroke_opacity="0.12",
                 stroke_linecap="round"))


def jelly(doc, cx, cy, r, col):
    doc.add(circle(cx, cy, r * 2.2, col, opacity="0.10"))
    doc.add(path("M%s,%s A%s,%s 0 0 1 %s,%s Z" % (f(cx - r), f(cy), f(r), f(r), f(cx + r), f(cy)), col, opacity="0.85"))
    for k in (-0.6, -0.2, 0.2, 0.6):
        x = cx + k * r
        doc.add(path("M%s,%s q%s,%s 0,%s q%s,%s 0,%s" % (f(x), f(cy), f(6), f(r * 0.5), f(r), f(-6), f(r * 0.5), f(r)),
                     stroke=col, stroke_width="3", stroke_opacity="0.7", stroke_linecap="round"))


# ---------------------------------------------------------------------------
# Band tiles
# ---------------------------------------------------------------------------

def side_shade(doc, deep):
    return doc.lin([(0, deep, 0.9), (0.28, deep, 0.0), (0.72, deep, 0.0), (1, deep, 0.9)], 0, 0, W, 0)


def band_tile(name):
    water, deep, deco, light = BANDS[name]
    doc = Doc(W, TILE_H)
    rng = random.Random("map-" + name)
    # Full-height fills run past both edges: a copy drawn at a fractional scale then has no
    # half-covered row to show as a seam.
    doc.add(rect(0, -4, W, TILE_H + 8, water))
    # Darker water at both sides frames the trail in the middle.
    doc.add(rect(0, -4, W, TILE_H + 8, side_shade(doc, deep)))
    margin = 70  # nothing crosses the repeating edges
    sides = [(70, 250), (830, 1010)]
    if name == "Lagoon":
        for k, (x0, x1) in enumerate(sides):
            for j in range(3):
                y = margin + 120 + j * 360 + rng.uniform(-40, 40)
                x = rng.uniform(x0 + 30, x1 - 30)
                if (j + k) % 2 == 0:
                    starfish(doc, x, y, 42, ["#ff9a5a", "#ffcf4a", "#ff6f8a"][(j + k) % 3], rng.uniform(-90, 0))
                else:
                    shell(doc, x, y, 1.2, ["#fff0d8", "#ffd3c2"][j % 2])
        for j in range(4):
            fish(doc, rng.uniform(300, 780), margin + 80 + j * 270, rng.uniform(0.6, 0.9), "#ffffff", j % 2 == 1)
        bubbles(doc, rng, 14, 60, W - 60, margin, TILE_H - margin)
    elif name == "Reef":
        cols = ["#ff7f6e", "#ff9fd0", "#ffb547", "#c98cff"]
        for k, (x0, x1) in enumerate(sides):
            for j in range(3):
                y = margin + 280 + j * 380
                x = (x0 + x1) / 2 + rng.uniform(-50, 50)
                rock(doc, x, y + 40, 110, 50, mix(deep, "#000000", 0.25))
                coral_branch(doc, x + rng.uniform(-30, 30), y + 10, rng.uniform(70, 95), cols[(j + 2 * k) % 4], rng)
        for j in range(3):
            fish(doc, rng.uniform(320, 760), margin + 150 + j * 360, 0.8, ["#ffd21e", "#ff8a1c", "#ffffff"][j], j % 2 == 0)
        bubbles(doc, rng, 12, 60, W - 60, margin, TILE_H - margin)
    elif name == "Kelp":
        for k, (x0, x1) in enumerate(sides):
            for j in range(5):
                x = x0 + 20 + j * (x1 - x0 - 40) / 4.0
                yb = TILE_H - margin - rng.uniform(0, 40)
                kelp(doc, x, yb, rng.uniform(TILE_H * 0.55, TILE_H - 2 * margin), ["#4fae4a", "#3f9a3c", "#6cc25a"][j % 3],
                     rng.uniform(0, 6))
        for j in range(3):
            fish(doc, rng.uniform(340, 740), margin + 200 + j * 330, 0.7, "#b8f0ff", j % 2 == 1)
        bubbles(doc, rng, 10, 60, W - 60, margin, TILE_H - margin, op=0.25)
    else:  # Trench
        for k, (x0, x1) in enumerate(sides):
            for j in range(3):
                y = margin + 300 + j * 380
                rock(doc, (x0 + x1) / 2 + rng.uniform(-40, 40), y, 140, 80, "#06162c")
        for j in range(7):
            x, y = rng.uniform(80, W - 80), rng.uniform(margin + 60, TILE_H - margin - 120)
            if 330 < x < 750:
                continue
            jelly(doc, x, y, rng.uniform(22, 36), ["#63f2ff", "#ff7fe8", "#b3ff6a"][j % 3])
        for _ in range(40):
            doc.add(circle(rng.uniform(20, W - 20), rng.uniform(margin, TILE_H - margin), rng.uniform(1.5, 4),
                           light, opacity=f(rng.uniform(0.2, 0.6))))
    return doc


def join(k):
    """Blends band k into band k + 1 over 800 px; placed across their border."""
    a, b = BANDS[ORDER[k]], BANDS[ORDER[k + 1]]
    doc = Doc(W, 800)
    doc.add(rect(0, 0, W, 800, doc.lin([(0, a[0], 0), (0.35, a[0], 1), (0.65, b[0], 1), (1, b[0], 0)], 0, 0, 0, 800)))
    # The bands' side shading, faded in and out with the blend.
    # In steps, following the blend's own fade at both ends (the bands below have theirs).
    steps = 12
    for i in range(steps):
        y0, y1 = 280.0 * i / steps, 280.0 * (i + 1) / steps
        t = (i + 0.5) / steps
        doc.add(rect(0, y0, W, y1 - y0 + 0.5, side_shade(doc, a[1]), opacity=f(t)))
        doc.add(rect(0, 800 - y1, W, y1 - y0 + 0.5, side_shade(doc, b[1]), opacity=f(t)))
    doc.add(rect(0, 280, W, 140, side_shade(doc, a[1])))
    doc.add(rect(0, 420, W, 100, side_shade(doc, b[1])))
    rng = random.Random("join-%d" % k)
    # A ridge of rocks marks the drop to the next depth.
    for x in range(-40, W + 80, 90):
        h = rng.uniform(40, 90)
        rock(doc, x + rng.uniform(-20, 20), 420, 80, h, mix(b[1], "#000000", 0.3))
    doc.add(rect(0, 418, W, 8, "#000000", opacity="0.12"))
    bubbles(doc, rng, 10, 40, W - 40, 200, 380)
    return doc


def surface():
    doc = Doc(W, 400)
    water = BANDS["Lagoon"][0]
    doc.add(rect(0, 0, W, 400, doc.lin([(0, "#8fe3ff"), (0.4, "#cdf4ff"), (0.42, "#7fe0f0"), (1, water)], 0, 0, 0, 400)))
    doc.add(circle(880, 70, 54, "#fff6c0", opacity="0.9"))
    doc.add(circle(880, 70, 90, "#fff6c0", opacity="0.25"))
    for cx, cy, s in ((180, 60, 1.0), (560, 40, 0.7)):
        for dx, r in ((-50, 30), (0, 44), (50, 32)):
            doc.add(circle(cx + dx * s, cy, r * s, "#ffffff", opacity="0.9"))
    # The waterline: a band of waves.
    d = "M0,%s" % f(170)
    for i in range(0, W + 1, 60):
        d += " Q%s,%s %s,%s" % (f(i + 30), f(150 if (i // 60) % 2 == 0 else 190), f(i + 60), f(170))
    d += " L%s,400 L0,400 Z" % f(W + 60)
    doc.add(path(d, doc.lin([(0, "#5fd8ea"), (1, water)], 0, 160, 0, 400)))
    d2 = "M0,%s" % f(172)
    for i in range(0, W + 1, 60):
        d2 += " Q%s,%s %s,%s" % (f(i + 30), f(152 if (i // 60) % 2 == 0 else 192), f(i + 60), f(172))
    doc.add(path(d2, stroke="#ffffff", stroke_width="6", stroke_opacity="0.7", stroke_linecap="round"))
    deep = BANDS["Lagoon"][1]
    doc.add(rect(0, 170, W, 230, doc.lin([(0, deep, 0.9), (0.28, deep, 0.0), (0.72, deep, 0.0), (1, deep, 0.9)], 0, 0, W, 0)))
    return doc


def boat():
    doc = Doc(300, 220)
    # hull
    doc.add(path("M30,120 L270,120 Q250,190 190,196 L110,196 Q50,190 30,120 Z", "#c84a2e", stroke=OUT, stroke_width="6",
                 stroke_linejoin="round"))
    doc.add(path("M40,130 L260,130 Q254,146 246,152 L54,152 Q46,146 40,130 Z", "#ffffff", opacity="0.9"))
    # mast and sail
    doc.add(rect(146, 20, 10, 104, "#6a4200", stroke=OUT, stroke_width="3"))
    doc.add(path("M158,26 L158,110 L236,110 Z", "#fff6e6", stroke=OUT, stroke_width="5", stroke_linejoin="round"))
    doc.add(path("M144,40 L144,110 L80,110 Z", "#ffd23a", stroke=OUT, stroke_width="5", stroke_linejoin="round"))
    doc.add(path("M150,14 L186,24 L150,34 Z", "#f4504e", stroke=OUT, stroke_width="3", stroke_linejoin="round"))
    # the splash it sits in
    doc.add(ellipse(150, 200, 140, 14, "#ffffff", opacity="0.55"))
    return doc


def dash():
    doc = Doc(28, 28)
    doc.add(circle(14, 16, 11, "#04263f", opacity="0.35"))
    doc.add(circle(14, 13, 11, "#f4fbfc", stroke=OUT, stroke_width="2.5"))
    doc.add(circle(10.5, 9.5, 3.5, "#ffffff"))
    return doc


def level_button(kind):
    doc = Doc(150, 150)
    cx, cy = 75, 78
    if kind == "Current":
        doc.add(circle(cx, cy - 2, 73, doc.rad([(0, "#fff6c0", 0.9), (0.75, "#ffd23a", 0.55), (1, "#ffd23a", 0)], cx, cy, 73)))
        face = ("#ffd7a0", "#ff8a3c", "#e0541a", "#9a3208")
        fy, r2 = candy_disc(doc, cx, cy, 60, face, ow=5)
        doc.add(circle(cx, fy, r2 + 1, "none", stroke=GOLD[1], stroke_width="6"))
    elif kind == "Opened":
        face = ("#b8f4ff", "#3fc2e6", "#1a86c0", "#0d4f7c")
        fy, r2 = candy_disc(doc, cx, cy, 58, face, ow=5)
        doc.add(circle(cx, fy, r2 + 1, "none", stroke=GOLD[1], stroke_width="5"))
    else:
        face = GREY
        fy, r2 = candy_disc(doc, cx, cy, 54, face, ow=5, gloss=False)
        doc.add(circle(cx, fy, r2 - 4, mix(GREY[2], "#0b2238", 0.25), opacity="0.35"))
        # a small padlock at the lower right
        px, py = 112, 112
        doc.add(path("M%s,%s a12,12 0 0 1 24,0 v8" % (f(px - 12), f(py - 8)), stroke=OUT, stroke_width="10", stroke_linecap="round"))
        doc.add(path("M%s,%s a12,12 0 0 1 24,0 v8" % (f(px - 12), f(py - 8)), stroke="#d7dde4", stroke_width="5", stroke_linecap="round"))
        doc.add(rect(px - 20, py - 4, 40, 32, "#ffd23a", rx=7, stroke=OUT, stroke_width="4"))
        doc.add(circle(px, py + 10, 4.5, OUT))
    return doc


def pointer():
    doc = Doc(110, 130)
    d = "M55,124 L22,78 A40,40 0 1 1 88,78 Z"
    doc.add(path(d, "#000000", opacity="0.22", transform="translate(0,5)"))
    doc.add(path(d, doc.lin([(0, "#ff8a8a"), (0.5, "#f4504e"), (1, "#b81f2e")], 0, 10, 0, 124), stroke=OUT, stroke_width="5",
                 stroke_linejoin="round"))
    doc.add(circle(55, 50, 26, "#ffffff"))
    pts = [(55 + x, 51 + y) for x, y in star_pts(5, 19, 8)]
    doc.add(poly(pts, GOLD[1], stroke=GOLD[3], stroke_width="2.5", stroke_linejoin="round"))
    doc.add(ellipse(40, 30, 14, 8, "#ffffff", opacity="0.45"))
    return doc


def top_bar():
    doc = Doc(W, 210)
    doc.add(rect(0, 150, W, 60, doc.lin([(0, "#02121f", 0.35), (1, "#02121f", 0)], 0, 150, 0, 210)))
    doc.add(path("M0,0 L%s,0 L%s,130 Q%s,164 %s,164 L70,164 Q0,164 0,130 Z" % (f(W), f(W), f(W), f(W - 70)),
                 doc.lin([(0, "#1d6fa8"), (1, "#0f3f6a")], 0, 0, 0, 164)))
    doc.add(path("M0,150 Q0,160 40,160 L%s,160 Q%s,160 %s,150" % (f(W - 40), f(W), f(W)), stroke=GOLD[1], stroke_width="6"))
    doc.add(rect(0, 0, W, 60, white_fade(doc, 0, 60, 0.18, 0.0)))
    return doc


def pill():
    doc = Doc(300, 96)
    doc.add(rect(0, 4, 300, 92, "#ffffff", rx=46, opacity="0.25"))
    doc.add(rect(0, 0, 300, 90, "#071f36", rx=45, stroke=OUT, stroke_width="4"))
    doc.add(rect(6, 6, 288, 40, white_fade(doc, 6, 46, 0.16, 0.02), rx=20))
    return doc


def find_button():
    doc = Doc(150, 150)
    face = ("#9fe6ff", "#3aa8f0", "#1a6fce", "#104a94")
    fy, r2 = candy_disc(doc, 75, 75, 70, face, ow=5)
    # a pin over a small map circle: "take me to my level"
    doc.add(circle(75, fy + 10, 30, "none", stroke=OUT, stroke_width="12"))
    doc.add(circle(75, fy + 10, 30, "none", stroke="#ffffff", stroke_width="6"))
    d = "M75,%s L60,%s A18,18 0 1 1 90,%s Z" % (f(fy + 14), f(fy - 8), f(fy - 8))
    doc.add(path(d, "#f4504e", stroke=OUT, stroke_width="5", stroke_linejoin="round"))
    doc.add(circle(75, fy - 18, 7, "#ffffff"))
    sparkle(doc, 112, fy - 34, 10)
    return doc


def treasure():
    """The chest on the trench floor below the last level: where the dive ends."""
    doc = Doc(320, 260)
    doc.add(circle(160, 150, 150, doc.rad([(0, "#ffe27a", 0.55), (1, "#ffe27a", 0)], 160, 150, 150)))
    doc.add(ellipse(160, 236, 150, 20, "#000000", opacity="0.35"))
    # lid, open, with its inside lit
    doc.add(path("M70,120 L90,44 Q160,20 230,44 L250,120 Z", "#7a3e12", stroke=OUT, stroke_width="6", stroke_linejoin="round"))
    doc.add(path("M88,116 L104,58 Q160,40 216,58 L232,116 Z", "#ffd23a", opacity="0.85"))
    # gold heaped in the box
    for x, y, r in ((110, 128, 22), (140, 118, 24), (172, 114, 26), (204, 122, 22), (126, 136, 20), (190, 132, 20)):
        doc.add(circle(x, y, r, GOLD[1], stroke=GOLD[3], stroke_width="3"))
        doc.add(circle(x - r * 0.3, y - r * 0.3, r * 0.3, GOLD[0], opacity="0.8"))
    # box
    doc.add(rect(60, 130, 200, 100, "#9a4f18", rx=12, stroke=OUT, stroke_width="6"))
    doc.add(rect(60, 130, 200, 26, "#b8652a", rx=10))
    for x in (96, 212):
        doc.add(rect(x, 130, 14, 100, GOLD[2], stroke=OUT, stroke_width="3"))
    doc.add(rect(146, 156, 28, 34, GOLD[1], rx=5, stroke=OUT, stroke_width="4"))
    doc.add(circle(160, 170, 5, OUT))
    for x, y, r in ((60, 60, 14), (262, 70, 12), (160, 16, 12)):
        sparkle(doc, x, y, r)
    return doc


def logo_plate():
    doc = Doc(1000, 420)
    doc.add(path("M60,80 Q500,0 940,80 L980,300 Q500,380 20,300 Z", "#000000", opacity="0.25", transform="translate(0,12)"))
    doc.add(path("M60,80 Q500,0 940,80 L980,300 Q500,380 20,300 Z", doc.lin([(0, "#1d8fd0"), (1, "#0f4f86")], 0, 20, 0, 360),
                 stroke=OUT, stroke_width="8", stroke_linejoin="round"))
    doc.add(path("M84,98 Q500,24 916,98 L950,284 Q500,356 50,284 Z", "none", stroke=GOLD[1], stroke_width="6"))
    rng = random.Random("logo")
    for _ in range(8):
        sparkle(doc, rng.uniform(80, 920), rng.uniform(60, 340), rng.uniform(8, 16), op=0.8)
    return doc


def main():
    for name in ORDER:
        save("Band" + name, band_tile(name))
    for k in range(3):
        save("Join%d" % (k + 1), join(k))
    save("Surface", surface())
    save("Boat", boat())
    save("Dash", dash())
    for kind in ("Locked", "Opened", "Current"):
        save("Level" + kind, level_button(kind))
    save("Pointer", pointer())
    save("MapTopBar", top_bar())
    save("Pill", pill())
    save("FindButton", find_button())
    save("Logo", logo_plate())
    save("Treasure", treasure())


if __name__ == "__main__":
    main()
