#!/usr/bin/env python3
"""Coral Rush screen art: the play screen's top bar, star bar, booster bar, booster icons,
popup panels, buttons, coin and heart, written as SVG under assets/art/UI/.

Usage:
    python3 scripts/make_ui_art.py                 # write the SVGs
    python3 scripts/make_ui_art.py --sheet OUT.png # also compose a contact sheet at half size
                                                   # (needs rsvg-convert and ImageMagick)

Unlike the board's art, a viewBox unit here is one reference pixel of a 1080 x 1920 screen:
every file's width and height are its native size on that screen.  Shares the SVG helpers of
make_art.py and its rules: plain SVG 1.1 shapes and gradients only (no text, filters, masks,
clips or patterns), so the nanosvg rasteriser in SDL_image draws it.  Digits and signs are
drawn as strokes.  Python 3 standard library only; output is deterministic.

Sliceable pictures keep every corner decoration within their slice borders and only plain
fills or gradients across the middle; assets/art/UI/README.md lists the borders.
"""

import math
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import (ART, PAL, Doc, TF, circle, ell_segs, ellipse, f, mix, path, poly,  # noqa: E402
                      rect, round_poly, seg_d, star_pts)

UI = os.path.join(ART, "UI")

OUT = "#0b2238"        # the thin dark outline of every picture
NAVY = "#123a5e"
GOLD = ("#fff6c0", "#ffd23a", "#e09a00", "#6a4200")   # as the gold star of make_effect_art.py
SEA = ("#7fdcf5", "#2f9fd0", "#176aa0", "#0d3f68")     # panel blues, light to dark
FACE = ("#f4fbfc", "#d9f1f5", "#b5dfe9")               # pale aqua inner face of popups

BUTTONS = {  # name: (top, middle, bottom of the face, lip below it)
    "Green": ("#b8f56a", "#5fcf3c", "#2f9a2a", "#1b6a1c"),
    "Blue": ("#9fe6ff", "#3aa8f0", "#1a6fce", "#104a94"),
    "Red": ("#ffa6a0", "#f4504e", "#c4212e", "#86101e"),
    "Orange": ("#ffe08a", "#ffa630", "#ec6f10", "#a84606"),
}
GREY = ("#e8ecf0", "#aab2bc", "#78828e", "#4e5660")


# ---------------------------------------------------------------------------
# Building blocks
# ---------------------------------------------------------------------------

def white_fade(doc, y0, y1, a0=0.65, a1=0.08):
    return doc.lin([(0, "#ffffff", a0), (1, "#ffffff", a1)], 0, y0, 0, y1)


def vgrad(doc, cols, y0, y1):
    n = len(cols) - 1
    return doc.lin([(i / float(n), c) for i, c in enumerate(cols)], 0, y0, 0, y1)


def candy_rect(doc, x, y, w, h, r, face, ow=4.0, lip=10.0, gloss=True):
    """A rounded, raised slab: dark outline, a darker lip at the bottom, a gradient face and a
    glossy band across its upper part."""
    top, mid, bot, under = face
    doc.add(rect(x, y, w, h, OUT, rx=r))
    doc.add(rect(x + ow, y + ow, w - 2 * ow, h - 2 * ow, under, rx=r - ow))
    fh = h - 2 * ow - lip
    doc.add(rect(x + ow, y + ow, w - 2 * ow, fh, vgrad(doc, [top, mid, bot], y + ow, y + ow + fh), rx=r - ow))
    # a thin bright rim just inside the top edge
    doc.add(rect(x + ow + 2, y + ow + 2, w - 2 * ow - 4, fh - 4, "none", rx=r - ow - 2, stroke="#ffffff",
                 stroke_width="2", stroke_opacity="0.35"))
    if gloss:
        gx, gy = x + ow + r * 0.3, y + ow + 5
        gw, gh = w - 2 * ow - r * 0.6, fh * 0.42
        doc.add(rect(gx, gy, gw, gh, white_fade(doc, gy, gy + gh, 0.7, 0.12), rx=min(gh / 2.0, r * 0.7)))


def candy_disc(doc, cx, cy, R, face, ow=4.0, lip=None, gloss=True):
    """A round raised button in the manner of candy_rect."""
    top, mid, bot, under = face
    lip = R * 0.09 if lip is None else lip
    doc.add(circle(cx, cy, R, OUT))
    doc.add(circle(cx, cy, R - ow, under))
    r2 = R - ow - lip / 2.0
    fy = cy - lip / 2.0
    doc.add(circle(cx, fy, r2, doc.rad([(0, top), (0.55, mid), (1, bot)], cx - r2 * 0.3, fy - r2 * 0.45,
                                       r2 * 1.5)))
    doc.add(circle(cx, fy, r2 - 2.5, "none", stroke="#ffffff", stroke_width="2.5", stroke_opacity="0.3"))
    if gloss:
        gy0, gy1 = fy - r2 * 0.86, fy - r2 * 0.12
        doc.add(ellipse(cx, (gy0 + gy1) / 2.0, r2 * 0.7, (gy1 - gy0) / 2.0, white_fade(doc, gy0, gy1, 0.65, 0.04)))
    return fy, r2


def stroke_glyph(doc, d, fill="#ffffff", w=14.0, ow=5.0, shadow=True):
    """A sign drawn as a round-capped stroke with a dark outline and a small drop shadow."""
    if shadow:
        doc.add(path(d, stroke=OUT, stroke_width=f(w + 2 * ow), stroke_linecap="round",
                     stroke_linejoin="round", opacity="0.35", transform="translate(0,%s)" % f(ow * 0.8)))
    doc.add(path(d, stroke=OUT, stroke_width=f(w + 2 * ow), stroke_linecap="round", stroke_linejoin="round"))
    doc.add(path(d, stroke=fill, stroke_width=f(w), stroke_linecap="round", stroke_linejoin="round"))


def sparkle(doc, cx, cy, r, col="#ffffff", op=0.95):
    doc.add(poly([(cx + x, cy + y) for x, y in star_pts(4, r, r * 0.26, -90)], col, opacity=f(op)))


def embed(doc, other, x, y, scale, prefix):
    """Draws another Doc into this one at x, y, scaled, with its ids renamed."""
    body = other.inner()
    body = re.sub(r'id="([^"]+)"', lambda m: 'id="%s%s"' % (prefix, m.group(1)), body)
    body = re.sub(r"url\(#([^)]+)\)", lambda m: "url(#%s%s)" % (prefix, m.group(1)), body)
    doc.add('<g transform="translate(%s,%s) scale(%s)">%s</g>' % (f(x), f(y), f(scale), body))


def well(doc, x, y, w, h, r, under, op=0.45):
    """A recessed area of a panel: the panel's own gradient `under` (stops and the y range they
    span) darkened by op, with a shadow at its top and a light lower edge."""
    stops, y0, y1 = under
    dark = [(t, mix(c, "#041a2e", op)) for t, c in stops]
    doc.add(rect(x, y + 2.5, w, h, "#ffffff", rx=r, opacity="0.3"))
    doc.add(rect(x, y, w, h, doc.lin(dark, 0, y0, 0, y1), rx=r))
    sh = min(18.0, h * 0.3)
    doc.add(rect(x + 3, y + 3, w - 6, sh, doc.lin([(0, "#000000", 0.3), (1, "#000000", 0)], 0, y + 3, 0,
                                                    y + 3 + sh), rx=min(r - 3, sh / 2.0)))


# ---------------------------------------------------------------------------
# Top bar, moves badge, goals
# ---------------------------------------------------------------------------

def bar_outline(W, bottom, r, cx, cy, R, inset):
    """Path of the top bar's shape shrunk by inset: a bar running off the top of the screen with
    round lower corners, and a round bulge (centre cx, cy, radius R) below its middle."""
    x0, x1, yb = inset, W - inset, bottom - inset
    rr, RR = r - inset, R - inset
    dx = math.sqrt(RR * RR - (yb - cy) ** 2)
    return ("M%s,-80 L%s,%s A%s,%s 0 0,0 %s,%s L%s,%s A%s,%s 0 0,0 %s,%s L%s,%s A%s,%s 0 0,0 %s,%s L%s,-80 Z"
            % (f(x0), f(x0), f(yb - rr), f(rr), f(rr), f(x0 + rr), f(yb), f(cx - dx), f(yb), f(RR), f(RR),
               f(cx + dx), f(yb), f(x1 - rr), f(yb), f(rr), f(rr), f(x1), f(yb - rr), f(x1)))


def top_bar():
    W, H = 1080, 300
    d = Doc(W, H)
    cx, cy, R = 540, 144, 146
    bottom, r = 262, 56
    # soft shadow under the bar, then outline and body as one shape
    d.add(path(bar_outline(W, bottom + 10, r, cx, cy + 8, R, 4), fill="#02121f", opacity="0.28"))
    d.add(path(bar_outline(W, bottom, r, cx, cy, R, 0), fill=OUT))
    body = ([(0, SEA[1]), (0.5, SEA[2]), (1, SEA[3])], 0, cy + R)
    d.add(path(bar_outline(W, bottom, r, cx, cy, R, 5), fill=d.lin(body[0], 0, 0, 0, cy + R)))
    # light from the surface on the upper part
    d.add(rect(5, 0, W - 10, 96, white_fade(d, 0, 96, 0.22, 0.0)))
    # gold trim following the lower edge and round the bulge
    d.add(path(bar_outline(W, bottom, r, cx, cy, R, 16), stroke=OUT, stroke_width="7", opacity="0.35"))
    d.add(path(bar_outline(W, bottom, r, cx, cy, R, 16), stroke=GOLD[1], stroke_width="4"))
    # the seat of the moves badge: a darker disc
    d.add(circle(cx, cy + 2.5, 126, "#ffffff", opacity="0.3"))
    d.add(circle(cx, cy, 126, d.lin([(t, mix(c, "#041a2e", 0.45)) for t, c in body[0]], 0, 0, 0, cy + R)))
    # wells: goals on the left, level / score / star bar on the right
    well(d, 34, 30, 358, 212, 30, body)
    well(d, 688, 30, 358, 212, 30, body)
    # small gold shells where the trim turns round the bulge
    yb = bottom - 16
    dx = math.sqrt((R - 16) ** 2 - (yb - cy) ** 2)
    for x in (cx - dx, cx + dx):
        scallop(d, x, yb + 2, 15)
    return d


def scallop(d, cx, cy, r, s=1):
    """A small scallop shell ornament (fan of ribs)."""
    pts = []
    for i in range(7):
        a = math.radians(-160 + i * 23.3)
        pts.append((cx + r * math.cos(a), cy + r * 0.95 * math.sin(a)))
    dd = "M%s,%s" % (f(cx), f(cy + r * 0.45))
    for p in pts:
        dd += " L%s,%s" % (f(p[0]), f(p[1]))
    dd += "Z"
    d.add(path(dd, fill=mix(GOLD[1], "#ffffff", 0.2), stroke=OUT, stroke_width="2.5", stroke_linejoin="round"))
    for p in pts[1:-1]:
        d.add(path("M%s,%s L%s,%s" % (f(cx), f(cy + r * 0.4), f(p[0]), f(p[1])), stroke=GOLD[2],
                   stroke_width="1.6"))


def moves_panel():
    W = H = 240
    d = Doc(W, H)
    c = 120.0
    # scalloped gold rim: a ring of 18 round lobes
    lobes = 18
    for col, grow in ((OUT, 4.0), (None, 0.0)):
        for i in range(lobes):
            a = 2 * math.pi * i / lobes
            x, y = c + 100 * math.cos(a), c + 100 * math.sin(a)
            fill = col or d.rad([(0, GOLD[0]), (0.6, GOLD[1]), (1, GOLD[2])], x - 6, y - 8, 22)
            d.add(circle(x, y, 17 + grow, fill))
        d.add(circle(c, c, 100 + grow, col or d.rad([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], c - 40, c - 50,
                                                     150)))
    # ribs on the rim
    for i in range(lobes):
        a = 2 * math.pi * (i + 0.5) / lobes
        d.add(path("M%s,%s L%s,%s" % (f(c + 88 * math.cos(a)), f(c + 88 * math.sin(a)), f(c + 112 * math.cos(a)),
                                       f(c + 112 * math.sin(a))), stroke=GOLD[2], stroke_width="3",
                   stroke_linecap="round"))
    # the deep blue face for the number
    d.add(circle(c, c, 86, OUT))
    d.add(circle(c, c, 82, d.rad([(0, "#3fb4ea"), (0.55, "#1a6fb0"), (1, "#0c3c6e")], c - 20, c - 30, 110)))
    d.add(circle(c, c, 74, "none", stroke="#ffffff", stroke_width="2.5", stroke_opacity="0.25"))
    d.add(ellipse(c, c - 46, 56, 26, white_fade(d, c - 72, c - 20, 0.55, 0.03)))
    # bubbles rising at the lower right of the face
    for x, y, r in ((170, 162, 6), (160, 180, 4)):
        d.add(circle(x, y, r, "#ffffff", fill_opacity="0.12", stroke="#ffffff", stroke_width="1.8",
                     stroke_opacity="0.5"))
    return d


def goal_panel():
    W, H = 400, 220
    d = Doc(W, H)
    d.add(rect(0, 4, W, H - 4, "#02121f", rx=34, opacity="0.3"))
    d.add(rect(0, 0, W, H - 6, OUT, rx=34))
    d.add(rect(4, 4, W - 8, H - 14, vgrad(d, ["#2b86b8", "#1a5a8a", "#123f68"], 4, H - 10), rx=30))
    d.add(rect(12, 12, W - 24, H - 30, "none", rx=24, stroke=GOLD[1], stroke_width="3", opacity="0.85"))
    d.add(rect(16, 16, W - 32, 46, white_fade(d, 16, 62, 0.2, 0.0), rx=20))
    return d


def goal_slot():
    W, H = 180, 200
    d = Doc(W, H)
    # bubble-glass tile for the icon
    d.add(rect(6, 6, 168, 150, OUT, rx=36))
    d.add(rect(10, 10, 160, 142, d.rad([(0, "#e8fbff"), (0.6, "#9ed8ee"), (1, "#5aa8cc")], 70, 50, 140), rx=32))
    d.add(rect(16, 16, 148, 130, "none", rx=27, stroke="#ffffff", stroke_width="3", stroke_opacity="0.55"))
    d.add(ellipse(76, 40, 52, 18, white_fade(d, 22, 58, 0.6, 0.05)))
    # count plate overlapping the bottom of the tile
    d.add(rect(22, 132, 136, 62, OUT, rx=31))
    d.add(rect(26, 136, 128, 54, vgrad(d, ["#2a6a9c", "#123e68", "#0c2c50"], 136, 190), rx=27))
    d.add(rect(34, 140, 112, 18, white_fade(d, 140, 158, 0.28, 0.02), rx=9))
    return d


# ---------------------------------------------------------------------------
# Star bar
# ---------------------------------------------------------------------------

def star_bar_frame():
    W, H = 560, 64
    d = Doc(W, H)
    d.add(rect(0, 0, W, H, OUT, rx=32))
    d.add(rect(3, 3, W - 6, H - 6, vgrad(d, [GOLD[0], GOLD[1], GOLD[2]], 3, H - 3), rx=29))
    # the trough the fill sits in: 12 px in from every edge
    d.add(rect(10, 10, W - 20, H - 20, OUT, rx=22))
    d.add(rect(12, 12, W - 24, H - 24, vgrad(d, ["#04192c", "#0c3456", "#15507a"], 12, H - 12), rx=20))
    d.add(rect(14, 13, W - 28, 8, d.lin([(0, "#000000", 0.35), (1, "#000000", 0)], 0, 13, 0, 21), rx=4))
    d.add(path("M22,6 L%d,6" % (W - 22), stroke="#ffffff", stroke_width="2.5", stroke_linecap="round",
               opacity="0.6"))
    return d


def star_bar_fill():
    W, H = 560, 64
    d = Doc(W, H)
    # drawn inside the frame's trough (12 px in): a glossy aqua-to-gold liquid tube
    x, y, h = 12, 12, H - 24
    d.add(rect(x, y, W - 2 * x, h, vgrad(d, ["#c8fff4", "#3ee0c8", "#12a6a0", "#0b7078"], y, y + h), rx=20))
    d.add(rect(x + 10, y + 4, W - 2 * x - 20, h * 0.36, white_fade(d, y + 4, y + 4 + h * 0.36, 0.75, 0.2),
               rx=h * 0.18))
    d.add(rect(x + 6, y + h - 9, W - 2 * x - 12, 5, "#064a50", rx=2.5, opacity="0.35"))
    d.add(rect(x, y, W - 2 * x, h, "none", rx=20, stroke="#064a50", stroke_width="2", stroke_opacity="0.6"))
    # a glint at the leading end, inside the right slice border
    d.add(circle(W - x - 14, y + 12, 4.5, "#ffffff", opacity="0.9"))
    d.add(circle(W - x - 24, y + 10, 2.2, "#ffffff", opacity="0.7"))
    return d


def star_shape(c, r_out):
    # the gold star's proportions (make_effect_art.gold_star): inner radius 0.44 of the outer
    return star_pts(5, r_out, r_out * 0.44, -90)


def star_ui(gold):
    S = 90
    d = Doc(S, S)
    c = S / 2.0
    pts = [(c + x, c + 3 + y) for x, y in star_shape(c, 42)]
    rp = round_poly(pts, [0.12 if i % 2 == 0 else 0.06 for i in range(10)])
    ident = lambda p: p
    if gold:
        glow = d.rad([(0, "#ffffff", 0.55), (0.6, GOLD[0], 0.3), (1, GOLD[1], 0.0)], c, c, c)
        d.add(circle(c, c, c, glow))
    d.add(path(seg_d(rp, ident), fill=OUT, stroke=OUT, stroke_width="7", stroke_linejoin="round"))
    if gold:
        fill = d.rad([(0, "#ffffff"), (0.35, GOLD[0]), (0.75, GOLD[1]), (1, GOLD[2])], c * 0.8, c * 0.7, c * 1.1)
    else:
        fill = d.rad([(0, "#5d7890"), (0.6, "#35506a"), (1, "#1f3550")], c * 0.8, c * 0.7, c * 1.1)
    d.add(path(seg_d(rp, ident), fill=fill))
    # facets: a ridge from the centre to each point
    inner = [(c + x, c + 3 + y) for x, y in star_shape(c, 17)]
    for k in range(0, 10, 2):
        p = pts[k]
        q = inner[(k + 5) % 10]
        d.add(poly([(c, c + 3), p, pts[(k + 1) % 10]], "#ffffff" if gold else "#9ab4cc",
                   opacity="0.28" if gold else "0.18"))
    if gold:
        d.add(path(seg_d(round_poly([(c + x, c + 3 + y) for x, y in star_shape(c, 25)], 0.1), ident),
                   fill="#fff8d0", opacity="0.45"))
        d.add(ellipse(c - 10, c - 12, 9, 5, "#ffffff", opacity="0.9", transform="rotate(-30 %s %s)" %
                      (f(c - 10), f(c - 12))))
    else:
        # sunk look: a dark shadow along the upper edges
        d.add(path(seg_d(rp, ident), stroke="#000000", stroke_width="3", opacity="0.25",
                   transform="translate(0,2)"))
        d.add(path(seg_d(rp, ident), stroke="#8aa6c0", stroke_width="1.5", opacity="0.5",
                   transform="translate(0,-1)"))
    return d


def badge_disc(d, c, R, face):
    d.add(circle(c, c + 2, R, "#02121f", opacity="0.3"))
    d.add(circle(c, c, R, OUT))
    d.add(circle(c, c, R - 4, d.rad([(0, face[0]), (0.5, face[1]), (1, face[2])], c - R * 0.3, c - R * 0.4,
                                    R * 1.4)))
    d.add(circle(c, c, R - 8, "none", stroke="#ffffff", stroke_width="2.5", stroke_opacity="0.35"))
    d.add(ellipse(c, c - R * 0.45, R * 0.58, R * 0.3, white_fade(d, c - R * 0.75, c - R * 0.15, 0.6, 0.05)))


def tick():
    d = Doc(80, 80)
    badge_disc(d, 40, 36, BUTTONS["Green"])
    stroke_glyph(d, "M21,42 L34,55 L59,26", w=11, ow=4)
    return d


def cross():
    d = Doc(80, 80)
    badge_disc(d, 40, 36, BUTTONS["Red"])
    stroke_glyph(d, "M26,26 L54,54 M54,26 L26,54", w=11, ow=4)
    return d


# ---------------------------------------------------------------------------
# Booster bar, buttons, badges
# ---------------------------------------------------------------------------

def booster_bar():
    # A closed panel, bottom frame and corners included: a tall phone's screen ends in round
    # corners, and a frame that runs off the edge looks cut there.
    W, H = 1080, 270
    d = Doc(W, H)
    top, bottom = 22, 266
    d.add(rect(6, top - 10, W - 12, bottom - top, "#02121f", rx=60, opacity="0.25"))
    d.add(rect(0, top, W, bottom - top, OUT, rx=60))
    body = ([(0, SEA[1]), (0.33, SEA[2]), (0.67, SEA[3]), (1, "#0a3050")], top + 5, bottom - 5)
    d.add(rect(5, top + 5, W - 10, bottom - top - 10, d.lin(body[0], 0, top + 5, 0, bottom - 5), rx=55))
    d.add(rect(18, top + 18, W - 36, bottom - top - 36, "none", rx=44, stroke=GOLD[1], stroke_width="4",
               opacity="0.9"))
    d.add(rect(30, top + 8, W - 60, 40, white_fade(d, top + 8, top + 48, 0.25, 0.0), rx=20))
    # a sandy shelf the buttons stand on
    well(d, 36, top + 34, W - 72, bottom - top - 64, 40, body, op=0.35)
    # bubbles in the lower corners of the shelf, inside the slice borders
    for x, sgn in ((64, 1), (1016, -1)):
        for k, (dx, dy, r) in enumerate(((0, 214, 6), (sgn * 14, 204, 4), (sgn * 6, 196, 3))):
            d.add(circle(x + dx, dy, r, "#ffffff", fill_opacity="0.15", stroke="#ffffff",
                         stroke_width="2", stroke_opacity="0.4"))
    return d


def booster_button(locked=False):
    S = 180
    d = Doc(S, S)
    c = 90.0
    d.add(circle(c, c + 5, 86, "#02121f", opacity="0.3"))
    if locked:
        face = ("#c4cad2", "#8e98a4", "#66707c", "#454c56")
    else:
        face = ("#8ff0ff", "#2fb0e0", "#1372b4", "#0c4c80")
    fy, r2 = candy_disc(d, c, c, 86, face, lip=9, gloss=False)
    # the inner pane where the booster's icon sits
    pane = ("#f2f4f6", "#c8cdd4", "#9aa2ac") if locked else ("#ffffff", "#d6f6ff", "#8fd2ec")
    d.add(circle(c, fy, 66, OUT, opacity="0.9"))
    d.add(circle(c, fy, 63, d.rad([(0, pane[0]), (0.6, pane[1]), (1, pane[2])], c - 16, fy - 22, 84)))
    d.add(circle(c, fy, 63, "none", stroke="#000000", stroke_width="5", stroke_opacity="0.12"))
    d.add(ellipse(c, fy - 68, 38, 9, white_fade(d, fy - 77, fy - 59, 0.7, 0.1)))
    if locked:
        d.add(circle(c, fy, 63, "#5a626c", opacity="0.35"))
    return d


def lock_icon():
    W, H = 80, 90
    d = Doc(W, H)
    shackle = "M22,44 L22,30 C22,6 58,6 58,30 L58,44"
    d.add(path(shackle, stroke=OUT, stroke_width="17", stroke_linecap="round"))
    d.add(path(shackle, stroke=d.lin([(0, "#f4f6fa"), (1, "#8a96a6")], 20, 0, 60, 0), stroke_width="9",
               stroke_linecap="round"))
    d.add(path("M27,30 C27,16 36,12 42,12", stroke="#ffffff", stroke_width="3", stroke_linecap="round",
               opacity="0.8"))
    d.add(rect(8, 38, 64, 48, OUT, rx=12))
    d.add(rect(12, 42, 56, 40, vgrad(d, [GOLD[0], GOLD[1], GOLD[2]], 42, 82), rx=9))
    d.add(rect(16, 45, 48, 12, white_fade(d, 45, 57, 0.6, 0.1), rx=6))
    d.add(circle(40, 60, 7, OUT))
    d.add(path("M40,62 L40,74", stroke=OUT, stroke_width="7", stroke_linecap="round"))
    return d


def booster_armed():
    S = 200
    d = Doc(S, S)
    c = 100.0
    glow = d.rad([(0, "#fff6c0", 0.0), (0.72, "#fff6c0", 0.0), (0.82, "#ffe27a", 0.7), (0.9, "#ffffff", 0.95),
                  (0.96, "#ffd23a", 0.6), (1, "#ffb000", 0.0)], c, c, c)
    d.add(circle(c, c, c, glow))
    d.add(circle(c, c, 88, "none", stroke=OUT, stroke_width="9", opacity="0.6"))
    d.add(circle(c, c, 88, "none", stroke=d.lin([(0, "#ffffff"), (0.5, GOLD[1]), (1, GOLD[2])], 0, 12, 0, 188),
                 stroke_width="5"))
    # four sparkles round the ring mark it as armed even without its glow
    for a in (-60, 30, 120, 210):
        x, y = c + 88 * math.cos(math.radians(a)), c + 88 * math.sin(math.radians(a))
        d.add(poly([(x + px, y + py) for px, py in star_pts(4, 15, 4, -90)], OUT, stroke=OUT, stroke_width="4",
                   stroke_linejoin="round", opacity="0.7"))
        sparkle(d, x, y, 15, "#ffffff", 1.0)
        sparkle(d, x, y, 7, GOLD[1], 1.0)
    return d


def amount_badge():
    d = Doc(70, 70)
    badge_disc(d, 35, 31, ("#ff9a9a", "#f03c50", "#a6122a"))
    return d


def plus_badge():
    d = Doc(70, 70)
    badge_disc(d, 35, 31, BUTTONS["Green"])
    stroke_glyph(d, "M35,19 L35,45 M22,32 L48,32", w=9, ow=3.5)
    return d


# ---------------------------------------------------------------------------
# Booster icons (140 x 140): each one a distinct silhouette
# ---------------------------------------------------------------------------

def pearl(d, cx, cy, r, pal, ow=4.0):
    hi, base, shade, out = pal
    d.add(circle(cx, cy, r, d.rad([(0, "#ffffff"), (0.25, hi), (0.7, base), (1, shade)], cx - r * 0.35,
                                  cy - r * 0.4, r * 1.5), stroke=OUT, stroke_width=f(ow)))
    d.add(ellipse(cx - r * 0.35, cy - r * 0.4, r * 0.32, r * 0.18, "#ffffff", opacity="0.8",
                  transform="rotate(-40 %s %s)" % (f(cx - r * 0.35), f(cy - r * 0.4))))


def icon_single():
    d = Doc(140, 140)
    # the struck piece, cracked, with chips flying
    pearl(d, 54, 96, 32, PAL["purple"])
    d.add(path("M54,66 L48,84 L60,94 L50,112 L56,126", stroke=OUT, stroke_width="4.5", stroke_linejoin="round",
               stroke_linecap="round"))
    d.add(path("M48,84 L34,88 M60,94 L74,92", stroke=OUT, stroke_width="3.5", stroke_linecap="round"))
    for x, y, a in ((16, 70, 20), (24, 52, -30), (94, 118, 40)):
        d.add(poly([(x, y - 6), (x + 7, y + 2), (x - 1, y + 7)], PAL["purple"][0], stroke=OUT, stroke_width="2.5",
                   stroke_linejoin="round", transform="rotate(%d %d %d)" % (a, x, y)))
    # impact marks
    for a in (-150, -120, -30):
        x1, y1 = 54 + 40 * math.cos(math.radians(a)), 96 + 40 * math.sin(math.radians(a))
        x2, y2 = 54 + 52 * math.cos(math.radians(a)), 96 + 52 * math.sin(math.radians(a))
    # the mallet: wooden handle, gold-banded head, tilted
    g = ('<g transform="rotate(-38 86 56)">'
         + rect(80, 46, 14, 86, OUT, rx=7)
         + rect(83, 49, 8, 80, d.lin([(0, "#e6a868"), (1, "#8a4a1c")], 83, 0, 91, 0), rx=4)
         + rect(52, 14, 70, 42, OUT, rx=12)
         + rect(56, 18, 62, 34, d.lin([(0, "#d8e2ec"), (0.5, "#a4b2c2"), (1, "#5e6c7e")], 0, 18, 0, 52), rx=9)
         + rect(58, 20, 58, 10, "#ffffff", rx=5, opacity="0.55")
         + rect(50, 12, 14, 46, OUT, rx=5)
         + rect(53, 15, 8, 40, d.lin([(0, GOLD[0]), (1, GOLD[2])], 53, 0, 61, 0), rx=3)
         + rect(110, 12, 14, 46, OUT, rx=5)
         + rect(113, 15, 8, 40, d.lin([(0, GOLD[0]), (1, GOLD[2])], 113, 0, 121, 0), rx=3)
         + "</g>")
    d.add(g)
    sparkle(d, 22, 32, 10)
    return d


def beam_arrow(d, horizontal):
    """A double arrow along a bright beam."""
    c = 70.0
    L, sh, hw, hl = 128.0, 20.0, 50.0, 34.0
    h = L / 2.0
    pts = [(-h, 0), (-h + hl, -hw / 2), (-h + hl, -sh / 2), (h - hl, -sh / 2), (h - hl, -hw / 2), (h, 0),
           (h - hl, hw / 2), (h - hl, sh / 2), (-h + hl, sh / 2), (-h + hl, hw / 2)]
    tf = TF(c, c, 1.0, 0 if horizontal else 90)
    # beam behind
    if horizontal:
        d.add(rect(0, 44, 140, 52, d.lin([(0, "#ffe27a", 0), (0.5, "#fff6c0", 0.9), (1, "#ffe27a", 0)], 0, 44, 0,
                                         96)))
    else:
        d.add(rect(44, 0, 52, 140, d.lin([(0, "#ffe27a", 0), (0.5, "#fff6c0", 0.9), (1, "#ffe27a", 0)], 44, 0, 96,
                                         0)))
    dd = seg_d(round_poly(pts, 0.07), tf)
    d.add(path(dd, fill=OUT, stroke=OUT, stroke_width="10", stroke_linejoin="round"))
    if horizontal:
        g = d.lin([(0, "#fff6c0"), (0.5, GOLD[1]), (1, GOLD[2])], 0, c - hw / 2, 0, c + hw / 2)
    else:
        g = d.lin([(0, "#fff6c0"), (0.5, GOLD[1]), (1, GOLD[2])], c - hw / 2, 0, c + hw / 2, 0)
    d.add(path(dd, fill=g))
    # a light streak along the shaft
    if horizontal:
        d.add(rect(c - 28, c - 7, 56, 5, "#ffffff", rx=2.5, opacity="0.8"))
    else:
        d.add(rect(c - 7, c - 28, 5, 56, "#ffffff", rx=2.5, opacity="0.8"))
    sparkle(d, c, c, 13)


def icon_row():
    d = Doc(140, 140)
    beam_arrow(d, True)
    return d


def icon_column():
    d = Doc(140, 140)
    beam_arrow(d, False)
    return d


RAINBOW = ["#ff4f6a", "#ff9a2a", "#ffe03a", "#4fd36a", "#3a9cff", "#a65cf0"]


def icon_rainbow():
    """A rainbow orb: a ball of six colours swirling round its heart, glossy, with sparkles."""
    d = Doc(140, 140)
    c, R = 70.0, 50.0
    glow = d.rad([(0, "#ffffff", 0.9), (0.7, "#fff6c0", 0.4), (1, "#ffffff", 0)], c, c, 70)
    d.add(circle(c, c, 70, glow))
    d.add(circle(c, c, R + 4.5, OUT))
    n = len(RAINBOW)
    for k, col in enumerate(RAINBOW):
        a0 = math.radians(-90 + 360.0 * k / n)
        a1 = math.radians(-90 + 360.0 * (k + 1) / n)
        swirl = math.radians(70)

        def ctrl(a):
            return c + R * 0.62 * math.cos(a - swirl), c + R * 0.62 * math.sin(a - swirl)
        p0 = (c + R * math.cos(a0), c + R * math.sin(a0))
        p1 = (c + R * math.cos(a1), c + R * math.sin(a1))
        q0, q1 = ctrl(a0), ctrl(a1)
        dd = "M%s,%s Q%s,%s %s,%s A%s,%s 0 0,1 %s,%s Q%s,%s %s,%sZ" % (
            f(c), f(c), f(q0[0]), f(q0[1]), f(p0[0]), f(p0[1]), f(R), f(R), f(p1[0]), f(p1[1]), f(q1[0]), f(q1[1]),
            f(c), f(c))
        d.add(path(dd, fill=col, stroke=col, stroke_width="1", stroke_linejoin="round"))
    # roundness: light at the upper left, shade at the rim
    d.add(circle(c, c, R, d.rad([(0, "#ffffff", 0.55), (0.45, "#ffffff", 0.1), (0.85, "#000000", 0.08),
                                 (1, "#000000", 0.3)], c - 14, c - 16, R * 1.25)))
    d.add(circle(c, c, 9, "#ffffff", opacity="0.9"))
    d.add(ellipse(c - 18, c - 24, 17, 9, "#ffffff", opacity="0.85", transform="rotate(-35 %s %s)" %
                  (f(c - 18), f(c - 24))))
    for x, y, r in ((20, 24, 12), (122, 34, 9), (118, 112, 12), (22, 110, 8)):
        d.add(poly([(x + a, y + b) for a, b in star_pts(4, r + 3, 4, -90)], OUT, opacity="0.6"))
        sparkle(d, x, y, r)
    return d


def curved_arrow(d, cx, cy, r, a0, a1, col):
    """An arc arrow from angle a0 to a1 (degrees, clockwise on screen) with a head at a1."""
    n = 12
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    dd = "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in pts[:-1])
    end = pts[-1]
    a = math.radians(a1)
    sgn = 1 if a1 > a0 else -1
    tx, ty = -math.sin(a) * sgn, math.cos(a) * sgn  # direction of travel
    nx, ny = math.cos(a), math.sin(a)
    tip = (end[0] + tx * 16, end[1] + ty * 16)
    b1 = (end[0] + nx * 17 - tx * 6, end[1] + ny * 17 - ty * 6)
    b2 = (end[0] - nx * 17 - tx * 6, end[1] - ny * 17 - ty * 6)
    head = [tip, b1, b2]
    d.add(path(dd, stroke=OUT, stroke_width="22", stroke_linecap="round", stroke_linejoin="round"))
    d.add(poly(head, OUT, stroke=OUT, stroke_width="10", stroke_linejoin="round"))
    d.add(path(dd, stroke=col, stroke_width="12", stroke_linecap="round", stroke_linejoin="round"))
    d.add(poly(head, col))


def icon_swap():
    d = Doc(140, 140)
    pearl(d, 40, 74, 22, PAL["red"])
    pearl(d, 100, 66, 22, PAL["blue"])
    curved_arrow(d, 70, 72, 48, -165, -42, "#ffffff")
    curved_arrow(d, 70, 68, 48, 15, 138, "#ffe27a")
    return d


def digit5(x, y, w, h):
    """Path of a bold '5' in the box x, y, w, h (strokes)."""
    return ("M%s,%s L%s,%s L%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s" % (
        f(x + w), f(y), f(x + w * 0.12), f(y), f(x + w * 0.05), f(y + h * 0.44),
        f(x + w * 0.5), f(y + h * 0.32), f(x + w * 1.05), f(y + h * 0.42), f(x + w * 1.0), f(y + h * 0.7),
        f(x + w * 0.95), f(y + h * 1.02), f(x + w * 0.25), f(y + h * 1.05), f(x - w * 0.02), f(y + h * 0.86)))


def icon_plus_moves():
    d = Doc(140, 140)
    # a bubble behind, as the moves badge's face
    d.add(circle(70, 72, 62, OUT))
    d.add(circle(70, 72, 58, d.rad([(0, "#7fd8ff"), (0.6, "#2a8ad0"), (1, "#0f4a8a")], 52, 50, 80)))
    d.add(ellipse(66, 36, 36, 14, white_fade(d, 22, 50, 0.55, 0.05)))
    stroke_glyph(d, "M18,72 L50,72 M34,56 L34,88", fill="#b8f56a", w=13, ow=5)
    stroke_glyph(d, digit5(66, 40, 44, 64), fill="#ffffff", w=14, ow=5)
    return d


def icon_begin_rainbow():
    # the board's rainbow shell, so the player knows what will be placed
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_art
    d = Doc(140, 140)
    glow = d.rad([(0, "#ffffff", 0.8), (0.7, "#fff6c0", 0.3), (1, "#ffffff", 0)], 70, 70, 70)
    d.add(circle(70, 70, 70, glow))
    embed(d, make_art.colorcone(), 4, 4, 132 / 96.0, "cc")
    return d


def icon_begin_bomb():
    d = Doc(140, 140)
    c = (64.0, 82.0)
    # fuse and its spark
    fuse = "M86,50 Q96,28 114,26"
    d.add(path(fuse, stroke=OUT, stroke_width="11", stroke_linecap="round"))
    d.add(path(fuse, stroke="#d8b078", stroke_width="5", stroke_linecap="round"))
    d.add(rect(74, 40, 22, 20, "#5a6070", rx=4, stroke=OUT, stroke_width="4",
               transform="rotate(40 85 50)"))
    burst = [(114 + x, 24 + y) for x, y in star_pts(8, 20, 9, -90)]
    d.add(poly(burst, "#ffe27a", stroke=OUT, stroke_width="3.5", stroke_linejoin="round"))
    sparkle(d, 114, 24, 10, "#ffffff")
    # body
    d.add(circle(c[0], c[1], 46, OUT))
    d.add(circle(c[0], c[1], 42, d.rad([(0, "#8a92ac"), (0.45, "#3a3f54"), (1, "#141620")], c[0] - 14, c[1] - 16,
                                       58)))
    d.add(ellipse(c[0] - 16, c[1] - 18, 14, 8, "#ffffff", opacity="0.7",
                  transform="rotate(-40 %s %s)" % (f(c[0] - 16), f(c[1] - 18))))
    # a band of rivets, like a diver's sea mine
    d.add(path("M22,88 Q64,104 106,88", stroke="#9aa4bc", stroke_width="4", opacity="0.6"))
    for x in (34, 50, 66, 82, 96):
        d.add(circle(x, 93 + (2 if 40 < x < 90 else 0), 2.4, "#c8d0e0", opacity="0.8"))
    return d


# ---------------------------------------------------------------------------
# Popups, buttons, coin, heart
# ---------------------------------------------------------------------------

def panel():
    W, H = 800, 900
    d = Doc(W, H)
    d.add(rect(4, 10, W - 8, H - 10, "#02121f", rx=44, opacity="0.35"))
    d.add(rect(0, 0, W, H - 8, OUT, rx=44))
    d.add(rect(4, 4, W - 8, H - 16, vgrad(d, [SEA[0], SEA[1], SEA[2], SEA[3]], 4, H - 12), rx=40))
    d.add(rect(10, 10, W - 20, H - 28, "none", rx=34, stroke=GOLD[1], stroke_width="4"))
    d.add(rect(14, 12, W - 28, 20, white_fade(d, 12, 32, 0.45, 0.0), rx=10))
    # pale face, inset 28 px
    d.add(rect(26, 26, W - 52, H - 60, OUT, rx=21, opacity="0.8"))
    d.add(rect(28, 28, W - 56, H - 64, vgrad(d, [FACE[0], FACE[1], FACE[2]], 28, H - 36), rx=19))
    d.add(rect(30, 30, W - 60, 14, d.lin([(0, "#0b2238", 0.25), (1, "#0b2238", 0)], 0, 30, 0, 44), rx=7))
    # bubbles in the corners, inside the slice borders
    for x, y, r in ((18, 18, 4), (W - 18, 18, 4), (18, H - 26, 4), (W - 18, H - 26, 4)):
        d.add(circle(x, y, r, "#ffffff", opacity="0.75"))
    return d


def panel_header():
    W, H = 700, 160
    d = Doc(W, H)
    red = ("#ff9a8a", "#f04f4a", "#b8202e", "#7a0e1a")
    # folded tails behind the band
    for s in (1, -1):
        x0 = 0 if s == 1 else W
        tail = [(x0, 52), (x0 + s * 110, 52), (x0 + s * 110, 138), (x0, 138), (x0 + s * 34, 95)]
        d.add(poly(tail, red[2], stroke=OUT, stroke_width="5", stroke_linejoin="round"))
        d.add(poly([(x0 + s * 80, 124), (x0 + s * 110, 138), (x0 + s * 110, 124)], red[3], stroke=OUT,
                   stroke_width="4", stroke_linejoin="round"))
    # the band: flat across the middle
    d.add(rect(78, 14, W - 156, 112, OUT, rx=22))
    d.add(rect(82, 18, W - 164, 104, vgrad(d, [red[0], red[1], red[2]], 18, 122), rx=18))
    d.add(rect(82, 106, W - 164, 16, red[3], rx=8, opacity="0.6"))
    d.add(rect(90, 24, W - 180, 30, white_fade(d, 24, 54, 0.55, 0.05), rx=15))
    # gold piping along both edges (solid, so that the band stretches cleanly)
    d.add(path("M96,30 L%d,30 M96,110 L%d,110" % (W - 96, W - 96), stroke=GOLD[1], stroke_width="3",
               stroke_linecap="round", opacity="0.9"))
    for x in (96, W - 96):
        d.add(circle(x, 30, 3.5, GOLD[0]))
        d.add(circle(x, 110, 3.5, GOLD[0]))
    return d


def button(name):
    W, H = 400, 140
    d = Doc(W, H)
    d.add(rect(4, 8, W - 8, H - 8, "#02121f", rx=40, opacity="0.3"))
    candy_rect(d, 0, 0, W, H - 6, 40, BUTTONS[name], ow=4, lip=12)
    d.add(circle(26, 30, 5, "#ffffff", opacity="0.85"))
    return d


def close_button():
    S = 110
    d = Doc(S, S)
    d.add(circle(55, 59, 52, "#02121f", opacity="0.3"))
    fy, r2 = candy_disc(d, 55, 53, 51, BUTTONS["Red"], lip=7)
    stroke_glyph(d, "M38,%s L72,%s M72,%s L38,%s" % (f(fy - 17), f(fy + 17), f(fy - 17), f(fy + 17)),
                 w=12, ow=4.5)
    return d


def gear_pts(cx, cy, teeth, r_out, r_in):
    pts = []
    for i in range(teeth):
        a = 360.0 * i / teeth
        for da, r in ((-0.3, r_in), (-0.17, r_out), (0.17, r_out), (0.3, r_in)):
            t = math.radians(a + da * 360.0 / teeth)
            pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return pts


def settings_button():
    S = 110
    d = Doc(S, S)
    d.add(circle(55, 59, 52, "#02121f", opacity="0.3"))
    fy, r2 = candy_disc(d, 55, 53, 51, BUTTONS["Blue"], lip=7)
    g = gear_pts(55, fy, 8, 31, 23)
    rp = seg_d(round_poly(g, 0.12), lambda p: p)
    d.add(path(rp, fill=OUT, stroke=OUT, stroke_width="9", stroke_linejoin="round", opacity="0.35",
               transform="translate(0,3)"))
    d.add(path(rp, fill=OUT, stroke=OUT, stroke_width="9", stroke_linejoin="round"))
    d.add(path(rp, fill=d.lin([(0, "#ffffff"), (1, "#c8dcec")], 0, fy - 30, 0, fy + 30)))
    d.add(circle(55, fy, 11, OUT))
    d.add(circle(55, fy, 8, BUTTONS["Blue"][2]))
    return d


def switch(on):
    """A sliding switch: a sunk pill track, green when on with the knob at the right, grey
    with the knob at the left when off."""
    W, H = 200, 100
    d = Doc(W, H)
    d.add(rect(4, 10, W - 8, H - 14, "#02121f", rx=(H - 14) / 2.0, opacity="0.3"))
    face = BUTTONS["Green"] if on else GREY
    d.add(rect(0, 4, W, H - 10, OUT, rx=(H - 10) / 2.0))
    d.add(rect(4, 8, W - 8, H - 18, vgrad(d, [face[3], face[2], face[1]], 8, H - 10), rx=(H - 18) / 2.0))
    # the track's upper inner shadow makes it read as sunk
    d.add(rect(10, 11, W - 20, 18, d.lin([(0, "#000000", 0.3), (1, "#000000", 0)], 0, 11, 0, 29), rx=9))
    if on:
        stroke_glyph(d, "M44,46 L56,58 L78,34", w=9, ow=3.5, shadow=False)
    else:
        d.add(circle(150, 46, 14, "none", stroke="#ffffff", stroke_width="8", opacity="0.9"))
    kx = W - 47 if on else 47
    candy_disc(d, kx, 47, 40, ("#ffffff", "#eef6fa", "#c3d6e2", "#7f94a6"), lip=6)
    return d


def speaker(d, cx, cy, s, col):
    body = [(cx - 30 * s, cy - 12 * s), (cx - 14 * s, cy - 12 * s), (cx + 6 * s, cy - 30 * s),
            (cx + 6 * s, cy + 30 * s), (cx - 14 * s, cy + 12 * s), (cx - 30 * s, cy + 12 * s)]
    d.add(poly(body, col, stroke=OUT, stroke_width=f(5 * s), stroke_linejoin="round"))


def sound_icon():
    S = 100
    d = Doc(S, S)
    d.add(circle(50, 53, 46, "#02121f", opacity="0.3"))
    fy, r2 = candy_disc(d, 50, 49, 45, BUTTONS["Orange"], lip=6)
    speaker(d, 46, fy, 0.95, "#ffffff")
    for r in (16, 28):
        a0, a1 = math.radians(-45), math.radians(45)
        x0, y0 = 52 + r * math.cos(a0), fy + r * math.sin(a0)
        x1, y1 = 52 + r * math.cos(a1), fy + r * math.sin(a1)
        stroke_glyph(d, "M%s,%s A%s,%s 0 0 1 %s,%s" % (f(x0), f(y0), f(r), f(r), f(x1), f(y1)),
                     w=6, ow=3, shadow=False)
    return d


def music_icon():
    S = 100
    d = Doc(S, S)
    d.add(circle(50, 53, 46, "#02121f", opacity="0.3"))
    fy, r2 = candy_disc(d, 50, 49, 45, BUTTONS["Blue"], lip=6)
    # two beamed eighth notes
    stroke_glyph(d, "M40,%s L40,%s L68,%s L68,%s" % (f(fy + 16), f(fy - 22), f(fy - 28), f(fy + 10)),
                 w=6, ow=3, shadow=False)
    for x, y in ((33, fy + 17), (61, fy + 11)):
        d.add(ellipse(x, y, 10, 7.5, "#ffffff", stroke=OUT, stroke_width="3.5", transform="rotate(-20 %s %s)"
                      % (f(x), f(y))))
    return d


def coin():
    S = 100
    d = Doc(S, S)
    c = 50.0
    d.add(circle(c, c + 3, 46, "#02121f", opacity="0.3"))
    d.add(circle(c, c, 46, OUT))
    d.add(circle(c, c, 42, GOLD[2]))
    d.add(circle(c - 2, c - 2, 40, d.rad([(0, "#ffffff"), (0.3, GOLD[0]), (0.7, GOLD[1]), (1, GOLD[2])], c - 16,
                                         c - 18, 56)))
    d.add(circle(c - 2, c - 2, 31, "none", stroke=GOLD[2], stroke_width="3"))
    # an anchor stamped on the coin
    a = "M48,30 L48,68 M36,40 L60,40 M30,56 Q32,70 48,70 Q64,70 66,56"
    d.add(path(a, stroke=GOLD[3], stroke_width="7", stroke_linecap="round", stroke_linejoin="round",
               opacity="0.85"))
    d.add(circle(48, 26, 5, "none", stroke=GOLD[3], stroke_width="4", opacity="0.85"))
    d.add(path(a, stroke="#fff2a8", stroke_width="2", stroke_linecap="round", opacity="0.7",
               transform="translate(-1,-1)"))
    d.add(ellipse(30, 28, 10, 5, "#ffffff", opacity="0.85", transform="rotate(-40 30 28)"))
    return d


def heart():
    S = 100
    d = Doc(S, S)
    hp = [("M", (0.0, -0.5)),
          ("C", (-0.16, -0.86), (-0.5, -0.96), (-0.74, -0.88)),
          ("C", (-1.02, -0.78), (-1.08, -0.4), (-0.98, -0.12)),
          ("C", (-0.82, 0.3), (-0.36, 0.66), (0.0, 0.96)),
          ("C", (0.36, 0.66), (0.82, 0.3), (0.98, -0.12)),
          ("C", (1.08, -0.4), (1.02, -0.78), (0.74, -0.88)),
          ("C", (0.5, -0.96), (0.16, -0.86), (0.0, -0.5)), ("Z",)]
    tf = TF(50, 54, 42)
    dd = seg_d(hp, tf)
    d.add(path(dd, fill="#02121f", opacity="0.3", transform="translate(0,3)"))
    d.add(path(dd, fill=d.rad([(0, "#ffd0d6"), (0.35, "#ff5a6e"), (0.8, "#d81e3a"), (1, "#9a0c22")], 34, 30, 70),
               stroke=OUT, stroke_width="4.5", stroke_linejoin="round"))
    d.add(path(seg_d(hp, TF(50, 52, 32)), stroke="#ffffff", stroke_width="2.5", opacity="0.25"))
    d.add(ellipse(30, 30, 11, 6, "#ffffff", opacity="0.85", transform="rotate(-35 30 30)"))
    d.add(circle(70, 28, 3.5, "#ffffff", opacity="0.7"))
    return d


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------

def all_docs():
    out = [("TopBar", top_bar()), ("MovesPanel", moves_panel()), ("GoalPanel", goal_panel()),
           ("GoalSlot", goal_slot()), ("StarBarFrame", star_bar_frame()), ("StarBarFill", star_bar_fill()),
           ("StarEmpty", star_ui(False)), ("StarGold", star_ui(True)), ("Tick", tick()), ("Cross", cross()),
           ("BoosterBar", booster_bar()), ("BoosterButton", booster_button()),
           ("BoosterButtonLocked", booster_button(True)), ("Lock", lock_icon()), ("BoosterArmed", booster_armed()),
           ("AmountBadge", amount_badge()), ("PlusBadge", plus_badge()),
           ("BoosterSingle", icon_single()), ("BoosterRow", icon_row()), ("BoosterColumn", icon_column()),
           ("BoosterRainbow", icon_rainbow()), ("BoosterOven", icon_swap()),
           ("BoosterPlusMoves", icon_plus_moves()), ("BoosterBeginRainbow", icon_begin_rainbow()),
           ("BoosterBeginBomb", icon_begin_bomb()),
           ("Panel", panel()), ("PanelHeader", panel_header())]
    for name in ("Green", "Blue", "Red", "Orange"):
        out.append(("Button" + name, button(name)))
    out += [("CloseButton", close_button()), ("SettingsButton", settings_button()), ("Coin", coin()),
            ("Heart", heart()), ("SwitchOn", switch(True)), ("SwitchOff", switch(False)),
            ("SoundIcon", sound_icon()), ("MusicIcon", music_icon())]
    return out


def write_all():
    os.makedirs(UI, exist_ok=True)
    docs = all_docs()
    for name, doc in docs:
        with open(os.path.join(UI, name + ".svg"), "w", encoding="utf-8", newline="\n") as fh:
            fh.write(doc.render())
    print("wrote %d SVG files under %s" % (len(docs), os.path.relpath(UI, os.path.dirname(ART))))
    return docs


def sheet(out_png, docs, scale=0.5, width=1100):
    """Every picture at `scale` of its native size, labelled, on a dark teal background: one SVG
    of nested pictures, packed in rows, rasterised by rsvg-convert.  Only for looking at."""
    parts, x, y, row_h = [], 10.0, 10.0, 0.0
    for k, (name, doc) in enumerate(docs):
        w, h = doc.w * scale, doc.h * scale
        if x + w > width - 10 and x > 10:
            x, y = 10.0, y + row_h + 26
            row_h = 0.0
        body = doc.inner()
        body = re.sub(r'id="([^"]+)"', lambda m: 'id="s%d%s"' % (k, m.group(1)), body)
        body = re.sub(r"url\(#([^)]+)\)", lambda m: "url(#s%d%s)" % (k, m.group(1)), body)
        parts.append('<svg x="%s" y="%s" width="%s" height="%s" viewBox="0 0 %d %d">%s</svg>'
                     % (f(x), f(y), f(w), f(h), doc.w, doc.h, body))
        parts.append('<text x="%s" y="%s" font-family="sans-serif" font-size="11" fill="#d8f0f0">%s %dx%d</text>'
                     % (f(x), f(y + h + 13), name, doc.w, doc.h))
        x += max(w, 7 * (len(name) + 8)) + 14
        row_h = max(row_h, h)
    H = y + row_h + 30
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (width, H, width, H)
            + '<rect width="100%%" height="100%%" fill="#0f4a52"/>' + "".join(parts) + "</svg>")
    subprocess.run(["rsvg-convert", "-f", "png", "-o", out_png], input=text.encode(), check=True)
    print("sheet written to", out_png)


def _nested(doc, x, y, w=None, h=None, k=0, src=None):
    """doc drawn into the box x, y, w, h; src = (sx, sy, sw, sh) picks part of it (for slicing)."""
    body = doc.inner()
    body = re.sub(r'id="([^"]+)"', lambda m: 'id="m%d%s"' % (k, m.group(1)), body)
    body = re.sub(r"url\(#([^)]+)\)", lambda m: "url(#m%d%s)" % (k, m.group(1)), body)
    sx, sy, sw, sh = src or (0, 0, doc.w, doc.h)
    w = sw if w is None else w
    h = sh if h is None else h
    return ('<svg x="%s" y="%s" width="%s" height="%s" viewBox="%s %s %s %s" preserveAspectRatio="none">%s</svg>'
            % (f(x), f(y), f(w), f(h), f(sx), f(sy), f(sw), f(sh), body))


def sliced(doc, x, y, w, h, L, T, R, B, k):
    """A nine-sliced copy of doc in the box x, y, w, h with borders L, T, R, B."""
    out = []
    xs = [(0, L, x, L), (L, doc.w - L - R, x + L, w - L - R), (doc.w - R, R, x + w - R, R)]
    ys = [(0, T, y, T), (T, doc.h - T - B, y + T, h - T - B), (doc.h - B, B, y + h - B, B)]
    n = 0
    for sy, sh, dy, dh in ys:
        for sx, sw, dx, dw in xs:
            if sw > 0 and sh > 0 and dw > 0 and dh > 0:
                out.append(_nested(doc, dx, dy, dw, dh, k * 10 + n, (sx, sy, sw, sh)))
            n += 1
    return "".join(out)


def mock(out_png, backdrop_png=None):
    """The play screen and a popup put together from these pictures at 540 x 960, to judge them
    in place (not a layout the game must follow)."""
    import base64
    import make_art
    D = dict(all_docs())
    parts = []
    if backdrop_png:
        with open(backdrop_png, "rb") as fh:
            b64 = base64.b64encode(fh.read()).decode()
        parts.append('<image x="0" y="0" width="1080" height="1920" xlink:href="data:image/png;base64,%s"/>' % b64)
    else:
        parts.append(_nested(make_art.background(), 0, 0, k=900))
    k = [0]

    def put(name, x, y, w=None, h=None):
        k[0] += 1
        parts.append(_nested(D[name], x, y, w, h, k[0]))

    def put_sliced(name, x, y, w, h, b):
        k[0] += 1
        parts.append(sliced(D[name], x, y, w, h, b[0], b[1], b[2], b[3], k[0]))

    def put_art(res, x, y, size):
        k[0] += 1
        with open(os.path.join(ART, res + ".svg"), encoding="utf-8") as fh:
            text = fh.read()
        vw, vh = (int(v) for v in re.search(r'viewBox="0 0 (\d+) (\d+)"', text).groups())
        body = re.sub(r"^<svg[^>]*>|</svg>\s*$", "", text.strip())
        body = re.sub(r'id="([^"]+)"', lambda m: 'id="a%d%s"' % (k[0], m.group(1)), body)
        body = re.sub(r"url\(#([^)]+)\)", lambda m: "url(#a%d%s)" % (k[0], m.group(1)), body)
        parts.append('<svg x="%s" y="%s" width="%s" height="%s" viewBox="0 0 %d %d">%s</svg>'
                     % (f(x), f(y), f(size), f(size * vh / vw), vw, vh, body))

    put("TopBar", 0, 0)
    put("GoalPanel", 13, 26, 380, 220)
    for i, res in enumerate(("Prefabs/Collectable Items/toy_3", "Prefabs/items/redbox")):
        put("GoalSlot", 28 + i * 176, 34, 170, 190)
        put_art(res, 53 + i * 176, 50, 120)
    put("Tick", 200, 150)
    put("MovesPanel", 420, 24)
    put_sliced("StarBarFrame", 708, 170, 318, 56, (32, 0, 32, 0))
    put_sliced("StarBarFill", 708, 170, 200, 56, (32, 0, 32, 0))
    for x, g in ((790, True), (880, True), (980, False)):
        put("StarGold" if g else "StarEmpty", x - 30, 150, 60, 60)
    put("BoosterBar", 0, 1640)
    icons = ["BoosterSingle", "BoosterRow", "BoosterColumn", "BoosterRainbow", "BoosterOven"]
    for i, ic in enumerate(icons):
        x = 48 + i * 200
        locked = i == 4
        put("BoosterButtonLocked" if locked else "BoosterButton", x, 1680)
        put(ic, x + 20, 1692)
        if i == 1:
            put("BoosterArmed", x - 10, 1670)
        if locked:
            put("Lock", x + 50, 1716)
        elif i == 2:
            put("PlusBadge", x + 118, 1670)
        else:
            put("AmountBadge", x + 118, 1670)
    put("SettingsButton", 960, 1520)
    text = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1080" '
            'height="1920" viewBox="0 0 1080 1920">' + "".join(parts) + "</svg>")
    # a popup on a dimmed copy: level start, with the pre-level boosters
    saved = parts
    parts = []
    parts.append(rect(0, 0, 1080, 1920, "#02121f", opacity="0.6"))
    put("Panel", 140, 470)
    put_sliced("PanelHeader", 170, 400, 740, 160, (120, 0, 120, 0))
    put("CloseButton", 880, 440)
    for x, y, g in ((330, 590, True), (495, 565, True), (660, 590, False)):
        put("StarGold" if g else "StarEmpty", x, y)
    put_sliced("GoalPanel", 240, 700, 600, 220, (40, 40, 40, 46))
    for i, res in enumerate(("Prefabs/Collectable Items/toy_3", "Prefabs/Collectable Items/toymine_4",
                             "Prefabs/Collectable Items/lego_box_2")):
        put("GoalSlot", 270 + i * 186, 712, 170, 190)
        put_art(res, 295 + i * 186, 728, 120)
    for i, ic in enumerate(("BoosterPlusMoves", "BoosterBeginRainbow", "BoosterBeginBomb")):
        x = 230 + i * 220
        put("BoosterButton", x, 960)
        put(ic, x + 20, 975.5)
        put("AmountBadge" if i != 2 else "PlusBadge", x + 118, 950)
    put("BoosterArmed", 220, 950)
    put("Coin", 300, 1170, 80, 80)
    put("Heart", 700, 1170, 80, 80)
    put("ButtonGreen", 340, 1250)
    put("Tick", 600, 1160)
    put("Cross", 400, 1160)
    popup = parts
    parts = saved
    text2 = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1080" '
             'height="1920" viewBox="0 0 1080 1920">' + "".join(saved) + "".join(popup) + "</svg>")
    for t, o in ((text, out_png), (text2, out_png.replace(".png", "_popup.png"))):
        subprocess.run(["rsvg-convert", "-f", "png", "-w", "540", "-h", "960", "-o", o], input=t.encode(), check=True)
    print("mock written to", out_png)


def main(argv):
    docs = write_all()
    if "--sheet" in argv:
        sheet(argv[argv.index("--sheet") + 1], docs)
    if "--mock" in argv:
        i = argv.index("--mock")
        mock(argv[i + 1], argv[i + 2] if len(argv) > i + 2 and argv[i + 2].endswith(".png") else None)


if __name__ == "__main__":
    main(sys.argv[1:])
