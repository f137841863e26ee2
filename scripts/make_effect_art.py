#!/usr/bin/env python3
"""Coral Rush effect art: the pictures of the explosion bursts, stripe sweeps, bomb rings,
rainbow sparkles, booster and moves rings, and the gold star.

Usage:
    python3 scripts/make_effect_art.py       # writes assets/art/Effects, Stripes, Prefabs/Play/UI

Shares the SVG helpers and colour palette of make_art.py; same rules: a viewBox unit is 1/100
world unit, plain SVG 1.1 shapes and gradients only (no filters, text, masks or clips).
Python 3 standard library only; output is deterministic.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ART, COLOURS, PAL, Doc, circle, f, path, poly, rect  # noqa: E402

TITLE = {"blue": "Blue", "green": "Green", "orange": "Orange", "purple": "Purple", "red": "Red",
         "yellow": "Yellow"}
GOLD = ("#fff6c0", "#ffd23a", "#e09a00", "#6a4200")


def write(rel, doc):
    out = os.path.join(ART, rel + ".svg")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as fh:
        fh.write(doc.render())


def star_points(cx, cy, r_out, r_in, n, rot=-90.0):
    pts = []
    for k in range(2 * n):
        r = r_out if k % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * k / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def shard(colour):
    """One flying piece of a burst. Each colour keeps the silhouette family of its piece so a
    burst reads without its hue too."""
    hi, base, shade, out = PAL[colour]
    d = Doc(30, 30)
    g = d.rad([(0, "#ffffff"), (0.35, hi), (1, base)], 11, 10, 18)
    sw = dict(stroke=shade, stroke_width="1.6", stroke_linejoin="round")
    if colour == "blue":
        d.add(circle(15, 15, 11, g, **sw))
    elif colour == "green":
        d.add(poly([(15, 3), (27, 25), (3, 25)], g, **sw))
    elif colour == "orange":
        d.add(rect(5, 5, 20, 20, g, rx=4, **sw))
    elif colour == "purple":
        d.add(poly([(15, 2), (28, 15), (15, 28), (2, 15)], g, **sw))
    elif colour == "red":
        d.add(path("M15,27 C4,19 2,12 6,7 C9,3 14,5 15,9 C16,5 21,3 24,7 C28,12 26,19 15,27Z",
                   fill=g, **sw))
    else:
        d.add(poly(star_points(15, 15, 13, 6, 5), g, **sw))
    d.add(circle(11, 10, 3, "#ffffff", opacity="0.8"))
    return d


def bomb_ring(colour):
    """An expanding shock ring: drawn one cell wide, scaled up over the 3 x 3 square."""
    hi, base, shade, out = PAL[colour]
    d = Doc(100, 100)
    glow = d.rad([(0, hi, 0.0), (0.55, base, 0.0), (0.8, hi, 0.55), (0.9, "#ffffff", 0.95),
                  (1, base, 0.0)], 50, 50, 50)
    d.add(circle(50, 50, 50, glow))
    d.add(circle(50, 50, 43, "none", stroke="#ffffff", stroke_width="3", opacity="0.9"))
    return d


def flare(colour):
    """The flash where a striped piece goes off: a slim four-pointed star over a soft glow, light
    enough that the flashes of a long chain do not cover the board."""
    hi, base, shade, out = PAL[colour]
    d = Doc(96, 96)
    glow = d.rad([(0, "#ffffff", 0.8), (0.25, hi, 0.45), (0.6, base, 0.12), (1, base, 0.0)], 48, 48, 48)
    d.add(circle(48, 48, 48, glow))
    d.add(poly(star_points(48, 48, 46, 4.5, 4), "#ffffff", opacity="0.9"))
    d.add(poly(star_points(48, 48, 26, 3.5, 4, rot=-45.0), hi, opacity="0.7"))
    d.add(circle(48, 48, 7, "#ffffff", opacity="0.9"))
    return d


def stripe(colour, width, band=0.6):
    """A bright band along the breaker's line; the sweep shoots it out from the piece. Of a line
    `width` across only the middle `band` shows, fading to clear at both edges, so that many
    crossing bands in a chain stay apart and the board shows through them. The picture is that
    middle alone: the clear sides would only cost the renderer pixels to blend."""
    hi, base, shade, out = PAL[colour]
    length = 2000
    shown = width * band
    picture = math.ceil(shown - 1e-9)  # whole units, the band in its middle
    d = Doc(picture, length)
    e0 = 0.5 - band / 2.0
    x0 = width * e0 - (picture - shown) / 2.0  # where the picture starts on the line
    side = d.lin([(0, base, 0.0), (e0, base, 0.0), (e0 + band * 0.2, base, 0.35), (0.41, base, 0.75),
                  (0.46, hi, 0.9), (0.5, "#ffffff", 0.95), (0.54, hi, 0.9), (0.59, base, 0.75),
                  (1 - e0 - band * 0.2, base, 0.35), (1 - e0, base, 0.0), (1, base, 0.0)],
                 -x0, 0, width - x0, 0)
    d.add(rect(picture / 2.0 - shown / 2.0, 0, shown, length, side, rx=shown / 2.0))
    ends = d.lin([(0, "#ffffff", 0.0), (0.1, "#ffffff", 0.45), (0.5, "#ffffff", 0.85),
                  (0.9, "#ffffff", 0.45), (1, "#ffffff", 0.0)], 0, 0, 0, length)
    core = width * 0.05
    d.add(rect(picture / 2.0 - core / 2.0, 0, core, length, ends, rx=core / 2.0))
    return d


def times(colour, hue):
    """colour multiplied channel by channel by hue (r, g, b in 0..1)."""
    if hue is None:
        return colour
    v = [int(colour[k:k + 2], 16) for k in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(int(round(c * h)) for c, h in zip(v, hue))


def sparkle(inner, outer, size=40, hue=None):
    """A four-pointed sparkle. With hue, every colour is multiplied by it: the same sparkle in
    that hue, drawn in its colours rather than tinted at draw time, which costs the software
    renderer several times a plain blend."""
    d = Doc(size, size)
    c = size / 2.0
    white = times("#ffffff", hue)
    inner, outer = times(inner, hue), times(outer, hue)
    glow = d.rad([(0, white, 0.9), (0.4, inner, 0.5), (1, outer, 0.0)], c, c, c)
    d.add(circle(c, c, c, glow))
    d.add(poly(star_points(c, c, c * 0.95, c * 0.16, 4), white))
    d.add(poly(star_points(c, c, c * 0.5, c * 0.12, 4, rot=-45.0), inner, opacity="0.9"))
    return d


# The hues of the rainbow's sparkles, in the order they go round its glow.
SPARKLE_HUES = (("Pink", (1.0, 0.45, 0.5)), ("Amber", (1.0, 0.75, 0.3)), ("Lemon", (1.0, 0.95, 0.4)),
                ("Mint", (0.45, 0.95, 0.5)), ("Sky", (0.4, 0.7, 1.0)), ("Lilac", (0.8, 0.5, 1.0)))


def puff():
    """Marshmallow crumbs: a soft pink-white puff."""
    d = Doc(34, 34)
    g = d.rad([(0, "#ffffff"), (0.6, "#ffeef6"), (1, "#ffc3dc")], 13, 12, 20)
    for x, y, r in ((12, 18, 9), (22, 17, 9), (17, 11, 8)):
        d.add(circle(x, y, r, g, stroke="#e896b8", stroke_width="1.2"))
    return d


def chunk():
    """Chocolate crumbs: an angular brown chunk."""
    d = Doc(30, 30)
    g = d.lin([(0, "#b07848"), (0.5, "#6e4020"), (1, "#3e200c")], 4, 4, 26, 26)
    d.add(poly([(6, 4), (24, 7), (27, 22), (13, 27), (3, 17)], g, stroke="#2a1406",
               stroke_width="1.6", stroke_linejoin="round"))
    d.add(path("M8,8 L21,10", stroke="#d8a878", stroke_width="2", stroke_linecap="round",
               opacity="0.8"))
    return d


def ring(stops, size=100, line=6.0):
    d = Doc(size, size)
    c = size / 2.0
    g = d.rad(stops, c, c, c)
    d.add(circle(c, c, c, g))
    d.add(circle(c, c, c - line, "none", stroke="#ffffff", stroke_width=f(line * 0.6), opacity="0.85"))
    return d


def gold_star(size=60):
    hi, base, shade, out = GOLD
    d = Doc(size, size)
    c = size / 2.0
    glow = d.rad([(0, "#ffffff", 0.7), (0.6, hi, 0.35), (1, base, 0.0)], c, c, c)
    d.add(circle(c, c, c, glow))
    g = d.rad([(0, "#ffffff"), (0.4, hi), (1, base)], c * 0.8, c * 0.7, c)
    d.add(poly(star_points(c, c + 1, c * 0.86, c * 0.38, 5), g, stroke=shade, stroke_width="2",
               stroke_linejoin="round"))
    d.add(circle(c * 0.8, c * 0.72, c * 0.12, "#ffffff", opacity="0.85"))
    return d


def main():
    for k, colour in enumerate(COLOURS, start=1):
        t = TITLE[colour]
        write("Effects/%sbox Explosion" % t, shard(colour))
        write("Effects/%s Bomb Explosion" % t, bomb_ring(colour))
        write("Effects/%s Striped" % t, flare(colour))
        write("Stripes/StripeAnim%d" % k, stripe(colour, 44))
        write("Stripes/BigStripeAnim%d" % k, stripe(colour, 150, 0.66))
    write("Effects/GlowStars", sparkle("#fff2a0", "#ffffff"))
    for name, hue in SPARKLE_HUES:
        write("Effects/Sparkle %s" % name, sparkle("#fff2a0", "#ffffff", hue=hue))
    write("Effects/breakable Explosion", puff())
    write("Effects/toymine Explosion", chunk())
    write("Effects/Booster Active", ring([(0, "#fff6c0", 0.0), (0.7, "#ffe27a", 0.15),
                                          (0.9, "#ffd23a", 0.8), (1, "#ffb000", 0.0)], 110, 5.0))
    write("Effects/Moves Ring", ring([(0, "#a8e4ff", 0.0), (0.75, "#a8e4ff", 0.1),
                                      (0.9, "#ffffff", 0.9), (1, "#2e95f2", 0.0)]))
    write("Effects/StarExplode", sparkle("#ffd23a", "#fff6c0", 30))
    write("Prefabs/Play/UI/StarGold", gold_star())


if __name__ == "__main__":
    main()
