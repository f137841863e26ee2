#!/usr/bin/env python3
"""Coral Rush art generator.

Writes every SVG picture of the board under assets/art/ and the Tiled editor
tile images (64x64 PNG) under assets/tiled/images/.

Usage:
    python3 scripts/make_art.py              # write SVGs and Tiled PNGs
    python3 scripts/make_art.py --svg-only   # write SVGs only (no rsvg-convert needed)
    python3 scripts/make_art.py --border-test OUT.png
                                             # compose test boards (L shape, hole,
                                             # lone cell, notches) to check borders
    python3 scripts/make_art.py --sheet OUT.png
                                             # contact sheet of every SVG
    python3 scripts/make_art.py --scene OUT.png
                                             # sample board with every kind of item

Python 3 standard library only; output is deterministic.  PNG output needs
rsvg-convert (Debian package librsvg2-bin); the sheet also needs ImageMagick.

Geometry: a viewBox unit is 1/100 world unit; the engine draws each picture
centred on its object with world size = viewBox size / 100.  Cell pitch is
0.96 world units, so tiles and pieces are 96x96.  Only plain SVG 1.1 is used
(paths, circles, rects, polygons, gradients, opacity, transforms) so that
nanosvg-based loaders render it: no text, filters, masks, clips or patterns.
"""

import math
import os
import random
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "assets", "art")
TILED = os.path.join(ROOT, "assets", "tiled", "images")


# ---------------------------------------------------------------------------
# SVG helpers
# ---------------------------------------------------------------------------

def f(x):
    s = "%.2f" % x
    s = s.rstrip("0").rstrip(".")
    if s in ("-0", ""):
        s = "0"
    return s


def el(tag, **a):
    parts = []
    for k, v in a.items():
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = f(v)
        parts.append('%s="%s"' % (k, v))
    return "<%s %s/>" % (tag, " ".join(parts))


class Doc:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.n = 0

    def add(self, s):
        self.body.append(s)

    def _id(self):
        self.n += 1
        return "g%d" % self.n

    @staticmethod
    def _stops(stops):
        out = []
        for st in stops:
            off, col = st[0], st[1]
            op = st[2] if len(st) > 2 else None
            s = '<stop offset="%s" stop-color="%s"' % (f(off), col)
            if op is not None:
                s += ' stop-opacity="%s"' % f(op)
            out.append(s + "/>")
        return "".join(out)

    def lin(self, stops, x1, y1, x2, y2):
        i = self._id()
        self.defs.append(
            '<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (i, f(x1), f(y1), f(x2), f(y2), self._stops(stops)))
        return "url(#%s)" % i

    def rad(self, stops, cx, cy, r, fx=None, fy=None):
        i = self._id()
        extra = ""
        if fx is not None:
            extra = ' fx="%s" fy="%s"' % (f(fx), f(fy))
        self.defs.append(
            '<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s"%s>%s</radialGradient>'
            % (i, f(cx), f(cy), f(r), extra, self._stops(stops)))
        return "url(#%s)" % i

    def inner(self):
        d = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        return d + "".join(self.body)

    def render(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%d" height="%d" viewBox="0 0 %d %d">'
                % (self.w, self.h, self.w, self.h) + self.inner() + "</svg>\n")


def path(d, fill="none", **a):
    return el("path", d=d, fill=fill, **a)


def circle(cx, cy, r, fill, **a):
    return el("circle", cx=float(cx), cy=float(cy), r=float(r), fill=fill, **a)


def rect(x, y, w, h, fill, rx=0, **a):
    if rx:
        a["rx"] = float(rx)
    return el("rect", x=float(x), y=float(y), width=float(w), height=float(h), fill=fill, **a)


def poly(pts, fill, **a):
    return el("polygon", points=" ".join("%s,%s" % (f(x), f(y)) for x, y in pts), fill=fill, **a)


def ellipse(cx, cy, rx, ry, fill, **a):
    return el("ellipse", cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), fill=fill, **a)


def thick(d, color, w, outline, ow=3.0, cap="round"):
    """A stroked line drawn with a dark outline around it."""
    return (path(d, stroke=outline, stroke_width=float(w + 2 * ow), stroke_linecap=cap, stroke_linejoin="round")
            + path(d, stroke=color, stroke_width=float(w), stroke_linecap=cap, stroke_linejoin="round"))


def mix(c1, c2, t):
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# Segment lists in unit coordinates: ('M',p) ('L',p) ('Q',c,p) ('C',c1,c2,p) ('Z',)

class TF:
    """Similarity transform: scale s, rotation deg, then translate."""

    def __init__(self, cx, cy, s, deg=0.0, sx=None):
        self.cx, self.cy, self.s = cx, cy, s
        self.sx = s if sx is None else sx
        self.c = math.cos(math.radians(deg))
        self.n = math.sin(math.radians(deg))

    def __call__(self, p):
        x, y = p[0] * self.sx, p[1] * self.s
        return (self.cx + x * self.c - y * self.n, self.cy + x * self.n + y * self.c)


def seg_d(segs, tf):
    out = []
    for s in segs:
        if s[0] == "Z":
            out.append("Z")
            continue
        pts = [tf(p) for p in s[1:]]
        out.append(s[0] + " ".join("%s,%s" % (f(x), f(y)) for x, y in pts))
    return "".join(out)


def round_poly(pts, t):
    """Closed polygon with each corner replaced by a quadratic curve.
    t is a float or a list: fraction of each adjacent edge used by the rounding."""
    n = len(pts)
    ts = t if isinstance(t, (list, tuple)) else [t] * n
    segs = []
    for i in range(n):
        p = pts[i]
        a = pts[i - 1]
        b = pts[(i + 1) % n]
        ti = ts[i]
        p1 = (p[0] + (a[0] - p[0]) * ti, p[1] + (a[1] - p[1]) * ti)
        p2 = (p[0] + (b[0] - p[0]) * ti, p[1] + (b[1] - p[1]) * ti)
        segs.append(("M" if i == 0 else "L", p1))
        segs.append(("Q", p, p2))
    segs.append(("Z",))
    return segs


def ell_segs(cx, cy, rx, ry):
    k = 0.5523
    return [("M", (cx + rx, cy)),
            ("C", (cx + rx, cy + k * ry), (cx + k * rx, cy + ry), (cx, cy + ry)),
            ("C", (cx - k * rx, cy + ry), (cx - rx, cy + k * ry), (cx - rx, cy)),
            ("C", (cx - rx, cy - k * ry), (cx - k * rx, cy - ry), (cx, cy - ry)),
            ("C", (cx + k * rx, cy - ry), (cx + rx, cy - k * ry), (cx + rx, cy)), ("Z",)]


def star_pts(n, r_out, r_in, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


def ngon(n, r, rot=-90.0):
    return [(r * math.cos(math.radians(rot + i * 360.0 / n)), r * math.sin(math.radians(rot + i * 360.0 / n)))
            for i in range(n)]


# ---------------------------------------------------------------------------
# Colours and silhouettes
# ---------------------------------------------------------------------------

COLOURS = ["blue", "green", "orange", "purple", "red", "yellow"]
# name: (highlight, base, shade, outline)
PAL = {
    "blue": ("#a8e4ff", "#2e95f2", "#1550b8", "#0a2552"),
    "green": ("#c4f59a", "#3cc45c", "#157a3a", "#0a3a1c"),
    "orange": ("#ffd98a", "#ff8a1c", "#cc4f00", "#5a2200"),
    "purple": ("#ecc4ff", "#a658e6", "#6526a6", "#2c0c52"),
    "red": ("#ffb0b8", "#f03c50", "#a6122a", "#4c0612"),
    "yellow": ("#fff7b8", "#ffd21e", "#d69400", "#573900"),
}
OUT_DARK = "#1a1420"
PIECE_S = 42.0  # half size of a piece drawing in viewBox units


def sil(idx):
    """Silhouette of colour index 1..6 as segments in unit space (about -1..1)."""
    if idx == 1:  # pearl / bubble
        return ell_segs(0, 0, 0.97, 0.97)
    if idx == 2:  # kelp drop: a teardrop whose tip bends to the right
        return [("M", (0.34, -1.0)),
                ("C", (0.05, -0.78), (-0.74, -0.42), (-0.74, 0.24)),
                ("C", (-0.74, 0.7), (-0.4, 0.98), (0.0, 0.98)),
                ("C", (0.42, 0.98), (0.76, 0.68), (0.76, 0.22)),
                ("C", (0.76, -0.3), (0.42, -0.6), (0.34, -1.0)), ("Z",)]
    if idx == 3:  # starfish
        pts = star_pts(5, 1.04, 0.5, -90)
        pts = [(x, y + 0.06) for x, y in pts]
        return round_poly(pts, [0.24 if i % 2 == 0 else 0.3 for i in range(10)])
    if idx == 4:  # hexagon shell gem (pointy top)
        return round_poly(ngon(6, 0.99, -90), 0.14)
    if idx == 5:  # heart coral
        return [("M", (0.0, -0.5)),
                ("C", (-0.16, -0.86), (-0.5, -0.96), (-0.74, -0.88)),
                ("C", (-1.02, -0.78), (-1.08, -0.4), (-0.98, -0.12)),
                ("C", (-0.82, 0.3), (-0.36, 0.66), (0.0, 0.96)),
                ("C", (0.36, 0.66), (0.82, 0.3), (0.98, -0.12)),
                ("C", (1.08, -0.4), (1.02, -0.78), (0.74, -0.88)),
                ("C", (0.5, -0.96), (0.16, -0.86), (0.0, -0.5)), ("Z",)]
    if idx == 6:  # diamond
        return round_poly([(0, -1.0), (0.86, 0), (0, 1.0), (-0.86, 0)], 0.1)
    raise ValueError(idx)


def sil_details(doc, idx, tf, pal, full=True):
    """Inner details and glossy highlights of a silhouette."""
    hi, base, shade, out = pal
    W = "#ffffff"
    s = tf.s
    if idx == 1:
        doc.add(path(seg_d(ell_segs(0.0, 0.0, 0.74, 0.74), tf), stroke=W, stroke_width=float(s * 0.05),
                     stroke_opacity="0.25"))
        c = tf((-0.36, -0.38))
        doc.add(path(seg_d(ell_segs(0, 0, 0.32, 0.17), TF(c[0], c[1], s, -40)), fill=W, opacity="0.75"))
        c = tf((0.42, 0.46))
        doc.add(circle(c[0], c[1], s * 0.09, W, opacity="0.45"))
    elif idx == 2:
        if full:
            doc.add(path(seg_d([("M", (0.3, -0.86)), ("C", (0.1, -0.4), (0.0, 0.1), (0.02, 0.76))], tf),
                         stroke=shade, stroke_width=float(s * 0.07), stroke_linecap="round", opacity="0.7"))
            for a, b in (((0.08, -0.2), (-0.4, 0.05)), ((0.05, 0.2), (0.46, 0.42)), ((0.04, 0.5), (-0.4, 0.62))):
                doc.add(path(seg_d([("M", a), ("L", b)], tf), stroke=shade, stroke_width=float(s * 0.05),
                             stroke_linecap="round", opacity="0.55"))
        c = tf((-0.4, -0.02))
        doc.add(path(seg_d(ell_segs(0, 0, 0.26, 0.13), TF(c[0], c[1], s, -62)), fill=W, opacity="0.7"))
    elif idx == 3:
        if full:
            for i in range(5):
                a = math.radians(-90 + i * 72)
                for r, rr in ((0.42, 0.075), (0.66, 0.06)):
                    c = tf((r * math.cos(a), r * math.sin(a) + 0.06))
                    doc.add(circle(c[0], c[1], s * rr, hi, opacity="0.85"))
            c = tf((0, 0.06))
            doc.add(circle(c[0], c[1], s * 0.13, shade, opacity="0.45"))
        c = tf((-0.28, -0.3))
        doc.add(path(seg_d(ell_segs(0, 0, 0.2, 0.1), TF(c[0], c[1], s, -50)), fill=W, opacity="0.7"))
    elif idx == 4:
        if full:
            inner = ngon(6, 0.55, -90)
            outer = ngon(6, 0.92, -90)
            doc.add(path(seg_d(round_poly(inner, 0.08), tf), fill=hi, opacity="0.35"))
            for a, b in zip(inner, outer):
                doc.add(path(seg_d([("M", a), ("L", b)], tf), stroke=W, stroke_width=float(s * 0.04),
                             stroke_opacity="0.35"))
        c = tf((-0.4, -0.42))
        doc.add(path(seg_d(ell_segs(0, 0, 0.24, 0.12), TF(c[0], c[1], s, -32)), fill=W, opacity="0.7"))
    elif idx == 5:
        if full:
            doc.add(path(seg_d([("M", (0.62, -0.5)), ("Q", (0.8, -0.2), (0.6, 0.12))], tf), stroke=shade,
                         stroke_width=float(s * 0.07), stroke_linecap="round", opacity="0.5"))
        c = tf((-0.55, -0.5))
        doc.add(path(seg_d(ell_segs(0, 0, 0.24, 0.13), TF(c[0], c[1], s, -28)), fill=W, opacity="0.75"))
    elif idx == 6:
        if full:
            inner = [(0, -0.5), (0.43, 0), (0, 0.5), (-0.43, 0)]
            outer = [(0, -0.95), (0.82, 0), (0, 0.95), (-0.82, 0)]
            doc.add(poly([tf(p) for p in inner], hi, opacity="0.35"))
            for a, b in zip(inner, outer):
                doc.add(path(seg_d([("M", a), ("L", b)], tf), stroke=W, stroke_width=float(s * 0.04),
                             stroke_opacity="0.4"))
        c = tf((-0.3, -0.36))
        doc.add(path(seg_d(ell_segs(0, 0, 0.2, 0.09), TF(c[0], c[1], s, -50)), fill=W, opacity="0.75"))


def draw_sil(doc, idx, tf, pal, sw=3.5, full=True, grad=True):
    hi, base, shade, out = pal
    cx, cy, s = tf.cx, tf.cy, tf.s
    if grad:
        fill = doc.rad([(0, hi), (0.5, base), (1, shade)], cx - 0.35 * s, cy - 0.4 * s, 1.6 * s)
    else:
        fill = base
    doc.add(path(seg_d(sil(idx), tf), fill=fill, stroke=out, stroke_width=float(sw), stroke_linejoin="round"))
    sil_details(doc, idx, tf, pal, full)


# ---------------------------------------------------------------------------
# Breaker marks (colour independent: white with a dark outline)
# ---------------------------------------------------------------------------

MARK_OUT = "#141a2e"


def arrow_pts(length, shaft, head_w, head_l):
    """Double-headed arrow along x, centred at the origin."""
    h = length / 2.0
    return [(-h, 0), (-h + head_l, -head_w / 2), (-h + head_l, -shaft / 2), (h - head_l, -shaft / 2),
            (h - head_l, -head_w / 2), (h, 0), (h - head_l, head_w / 2), (h - head_l, shaft / 2),
            (-h + head_l, shaft / 2), (-h + head_l, head_w / 2)]


def arrows_mark(doc, angles, length=70.0, shaft=10.0, head_w=26.0, head_l=17.0, cx=48.0, cy=48.0):
    ds = []
    for ang in angles:
        tf = TF(cx, cy, 1.0, ang)
        ds.append(seg_d(round_poly(arrow_pts(length, shaft, head_w, head_l), 0.08), tf))
    for d in ds:
        doc.add(path(d, fill=MARK_OUT, stroke=MARK_OUT, stroke_width="7", stroke_linejoin="round"))
    for d in ds:
        doc.add(path(d, fill="#ffffff"))


def bomb_mark(doc, cx=48.0, cy=50.0):
    burst = star_pts(10, 27, 20, -90)
    doc.add(poly([(cx + x, cy + y) for x, y in burst], "#ffffff", stroke=MARK_OUT, stroke_width="3.5",
                 stroke_linejoin="round"))
    doc.add(thick("M%s,%s Q%s,%s %s,%s" % (f(cx + 9), f(cy - 14), f(cx + 12), f(cy - 24), f(cx + 20), f(cy - 25)),
                  "#c8a070", 3.0, MARK_OUT, 2.0))
    doc.add(rect(cx + 3, cy - 19, 10, 8, "#5a6070", rx=2, stroke=MARK_OUT, stroke_width="2",
                 transform="rotate(40 %s %s)" % (f(cx + 8), f(cy - 15))))
    g = doc.rad([(0, "#6a7088"), (0.6, "#2a2e3e"), (1, "#10121a")], cx - 5, cy - 5, 22)
    doc.add(circle(cx, cy + 2, 14, g, stroke=MARK_OUT, stroke_width="2.5"))
    doc.add(path(seg_d(ell_segs(0, 0, 5.5, 3), TF(cx - 6, cy - 4, 1.0, -40)), fill="#ffffff", opacity="0.7"))
    sp = star_pts(4, 8, 2.6, -90)
    doc.add(poly([(cx + 21 + x, cy - 26 + y) for x, y in sp], "#fff27a", stroke="#d65a00", stroke_width="1.2",
                 stroke_linejoin="round"))


def mark(doc, kind):
    if kind == "column":
        arrows_mark(doc, [90])
    elif kind == "row":
        arrows_mark(doc, [0])
    elif kind == "cross":
        arrows_mark(doc, [45, -45], length=72.0, shaft=8.0, head_w=22.0, head_l=15.0)
    elif kind == "colrow":
        arrows_mark(doc, [0, 90], length=70.0, shaft=9.0, head_w=23.0, head_l=15.0)
    elif kind == "bomb":
        bomb_mark(doc)


# ---------------------------------------------------------------------------
# Pieces
# ---------------------------------------------------------------------------

def piece(idx, kind=None):
    doc = Doc(96, 96)
    tf = TF(48, 48, PIECE_S)
    draw_sil(doc, idx, tf, PAL[COLOURS[idx - 1]], full=(kind is None))
    if kind:
        mark(doc, kind)
    return doc


GREY = ("#ffffff", "#c9ced6", "#7c8592", "#2c323c")


def generic_piece(kind=None):
    doc = Doc(96, 96)
    g = doc.rad([(0, GREY[0]), (0.5, GREY[1]), (1, GREY[2])], 34, 30, 70)
    pts = round_poly([(8, 8), (88, 8), (88, 88), (8, 88)], 0.22)
    doc.add(path(seg_d(pts, lambda p: p), fill=g, stroke=GREY[3], stroke_width="3.5", stroke_linejoin="round"))
    doc.add(path(seg_d(ell_segs(0, 0, 12, 6), TF(28, 24, 1.0, -30)), fill="#ffffff", opacity="0.8"))
    if kind:
        mark(doc, kind)
    return doc


def colorcone():
    doc = Doc(96, 96)
    out = "#2a1030"
    rainbow = doc.lin([(0.0, "#ff4f6a"), (0.2, "#ff9a2a"), (0.38, "#ffe03a"), (0.56, "#4fd36a"),
                       (0.74, "#3a9cff"), (0.92, "#a65cf0")], 30, 8, 70, 90)
    body = [("M", (54, 6)),
            ("C", (60, 18), (74, 30), (82, 44)),
            ("C", (90, 58), (80, 78), (62, 86)),
            ("C", (50, 92), (30, 90), (20, 78)),
            ("C", (8, 64), (16, 46), (28, 34)),
            ("C", (38, 24), (48, 16), (54, 6)), ("Z",)]
    ident = lambda p: p
    doc.add(path(seg_d(body, ident), fill=rainbow, stroke=out, stroke_width="3.5", stroke_linejoin="round"))
    # spiral sutures of the whorls
    for d in ("M45,19 Q55,24 60,16", "M34,30 Q52,40 70,27", "M22,46 Q48,60 80,40"):
        doc.add(path(d, stroke=out, stroke_width="2.6", stroke_linecap="round", opacity="0.75"))
        doc.add(path(d, stroke="#ffffff", stroke_width="1.2", stroke_linecap="round", opacity="0.5",
                     transform="translate(0,2.5)"))
    # knobs on the shoulder
    for x, y in ((30, 38), (46, 46), (64, 44), (76, 36)):
        doc.add(circle(x, y + 3, 3.4, "#ffffff", opacity="0.55"))
    # aperture / lip
    lip = [("M", (58, 56)), ("C", (76, 52), (84, 66), (74, 78)), ("C", (66, 86), (50, 88), (44, 80)),
           ("C", (52, 76), (56, 68), (58, 56)), ("Z",)]
    g = doc.rad([(0, "#fff4f8"), (0.7, "#ffc4dc"), (1, "#ff8fbf")], 64, 66, 26)
    doc.add(path(seg_d(lip, ident), fill=g, stroke=out, stroke_width="2.6", stroke_linejoin="round"))
    doc.add(path("M60,62 C70,62 74,70 68,76", stroke="#c0507a", stroke_width="2", stroke_linecap="round",
                 opacity="0.7"))
    doc.add(path(seg_d(ell_segs(0, 0, 9, 4.5), TF(36, 60, 1.0, -55)), fill="#ffffff", opacity="0.6"))
    for x, y, r in ((16, 20, 9), (84, 16, 7), (84, 86, 6), (12, 84, 5)):
        sp = star_pts(4, r, r * 0.3, -90)
        doc.add(poly([(x + a, y + b) for a, b in sp], "#ffffff", stroke="#7a5cc0", stroke_width="1.2",
                     stroke_linejoin="round"))
    return doc


# ---------------------------------------------------------------------------
# Collectable items and obstacles
# ---------------------------------------------------------------------------

def breakable():
    doc = Doc(96, 96)
    out = "#7a3f62"
    puffs = [(48, 48, 33)]
    k = 12
    for i in range(k):
        a = 2 * math.pi * i / k + 0.2
        # a rounded square-ish ring of puffs
        rr = 30 / max(abs(math.cos(a)), abs(math.sin(a))) ** 0.35
        puffs.append((48 + rr * math.cos(a), 48 + rr * math.sin(a), 12.5))
    for x, y, r in puffs:
        doc.add(circle(x, y, r + 1.8, out))
    g = doc.rad([(0, "#ffffff"), (0.55, "#ffeef6"), (1, "#ffc3dc")], 38, 34, 56)
    for x, y, r in puffs:
        doc.add(circle(x, y, r, g))
    for x, y, r in ((30, 28, 6), (40, 22, 3.5), (62, 30, 4.5), (26, 44, 3), (56, 60, 5), (70, 56, 3),
                    (38, 66, 3.5)):
        doc.add(circle(x, y, r, "#ffffff", opacity="0.9", stroke="#f3a6c8", stroke_width="1.2"))
    for x, y in ((48, 44), (66, 44), (46, 76), (32, 54), (60, 72)):
        doc.add(circle(x, y, 2.2, "#f08cb8", opacity="0.7"))
    return doc


TAN = ("#f6d39a", "#d99a55", "#9a5a24", "#4a2610")


def sand_dollar(doc, pal_mix, icing, mark_idx, out):
    hi, base, shade = pal_mix
    g = doc.rad([(0, hi), (0.55, base), (1, shade)], 36, 32, 64)
    doc.add(circle(48, 48, 40, g, stroke=out, stroke_width="3.5"))
    # icing ring (wavy)
    pts = []
    n = 48
    for i in range(n + 1):
        a = 2 * math.pi * i / n
        r = 33 + 1.8 * math.sin(a * 12)
        pts.append((48 + r * math.cos(a), 48 + r * math.sin(a)))
    d = "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in pts) + "Z"
    doc.add(path(d, stroke=out, stroke_width="5.5", stroke_linejoin="round", opacity="0.5"))
    doc.add(path(d, stroke=icing, stroke_width="3", stroke_linejoin="round"))
    # five petals of the sand dollar
    for i in range(5):
        a = -90 + i * 72
        tf = TF(48 + 19 * math.cos(math.radians(a)), 48 + 19 * math.sin(math.radians(a)), 1.0, a)
        doc.add(path(seg_d(ell_segs(0, 0, 9.5, 4.2), tf), fill=hi, stroke=shade, stroke_width="1.6",
                     opacity="0.9"))
    for x, y in ((30, 74), (66, 74), (48, 82)):
        doc.add(circle(x, y, 1.8, shade, opacity="0.8"))
    doc.add(path(seg_d(ell_segs(0, 0, 11, 5), TF(26, 22, 1.0, -42)), fill="#ffffff", opacity="0.45"))
    if mark_idx:
        doc.add(circle(48, 48, 13.5, "#fff6e6", stroke=out, stroke_width="2"))
        draw_sil(doc, mark_idx, TF(48, 48, 10.0), PAL[COLOURS[mark_idx - 1]], sw=2.0, full=False)


def rocket(idx):
    doc = Doc(96, 96)
    p = PAL[COLOURS[idx - 1]]
    pm = (mix(TAN[0], p[0], 0.3), mix(TAN[1], p[1], 0.35), mix(TAN[2], p[2], 0.35))
    sand_dollar(doc, pm, p[0], idx, mix(TAN[3], p[3], 0.4))
    return doc


def rocket_generic():
    # The goal counts gingerbread of every colour: the cookie itself, in its own baked brown,
    # with the pale centre where a piece carries its colour's mark.
    doc = Doc(96, 96)
    sand_dollar(doc, TAN[:3], "#fff6e6", 0, TAN[3])
    doc.add(circle(48, 48, 13.5, "#fff6e6", stroke=TAN[3], stroke_width="2"))
    return doc


CHOC = ("#b8784a", "#7a4220", "#4e2410", "#240e04")  # highlight, base, shade, outline


def _rounded_rect_pts(x0, y0, x1, y1, r, step=1.5):
    """Points round a rounded rectangle, clockwise from the top-left straight, about step apart."""
    pts = []

    def arc(cx, cy, a0):
        n = max(3, int(math.pi * r / 2 / step))
        for i in range(n + 1):
            a = math.radians(a0 + 90.0 * i / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    def line(p, q):
        n = max(1, int(math.hypot(q[0] - p[0], q[1] - p[1]) / step))
        for i in range(1, n):
            pts.append((p[0] + (q[0] - p[0]) * i / n, p[1] + (q[1] - p[1]) * i / n))

    arc(x1 - r, y0 + r, -90)
    line((x1, y0 + r), (x1, y1 - r))
    arc(x1 - r, y1 - r, 0)
    line((x1 - r, y1), (x0 + r, y1))
    arc(x0 + r, y1 - r, 90)
    line((x0, y1 - r), (x0, y0 + r))
    arc(x0 + r, y0 + r, 180)
    line((x0 + r, y0), (x1 - r, y0))
    return pts


def _bitten(pts, bites, centre=(48.0, 50.0)):
    """The outline with bites taken: every point inside a bite slides towards the centre until it
    leaves them all. Returns the points and, for each, whether it lies on a bite's edge."""
    out, marks = [], []
    for x, y in pts:
        moved = False
        dx, dy = centre[0] - x, centre[1] - y
        dd = math.hypot(dx, dy) or 1.0
        dx, dy = dx / dd * 0.4, dy / dd * 0.4
        while _inside((x, y), bites) and dd > 0:
            x, y, dd, moved = x + dx, y + dy, dd - 0.4, True
        out.append((x, y))
        marks.append(moved)
    return out, marks


def _inside(p, bites, pad=0.0):
    return any(math.hypot(p[0] - cx, p[1] - cy) < r + pad for cx, cy, r in bites)


def _line_outside(p, q, bites, pad=1.5, step=1.0):
    """Path data for the parts of the segment p-q outside every bite."""
    n = max(1, int(math.hypot(q[0] - p[0], q[1] - p[1]) / step))
    d, run = "", []
    for i in range(n + 1):
        pt = (p[0] + (q[0] - p[0]) * i / n, p[1] + (q[1] - p[1]) * i / n)
        if _inside(pt, bites, pad):
            if len(run) > 1:
                d += "M%s,%s L%s,%s" % (f(run[0][0]), f(run[0][1]), f(run[-1][0]), f(run[-1][1]))
            run = []
        else:
            run.append(pt)
    if len(run) > 1:
        d += "M%s,%s L%s,%s" % (f(run[0][0]), f(run[0][1]), f(run[-1][0]), f(run[-1][1]))
    return d


def _poly_d(pts):
    return "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in pts) + "Z"


# Bites, each a few overlapping circles (tooth marks), taken as the layers go: none on the thick
# blocks, one, two then three on the last three layers.
BITES = [[(84, 12, 15), (90, 26, 9), (72, 4, 9)],
         [(10, 12, 14), (4, 26, 8), (22, 3, 9)],
         [(92, 52, 12), (96, 40, 7), (96, 64, 7)]]


def toymine(n):
    """Chocolate with n layers: a glossy bar of grooved squares standing on n slabs (the stack's
    edge thickens with the count); the last three layers have bites taken out of them."""
    doc = Doc(96, 96)
    hi, base, shade, out = CHOC
    bites = [c for k in range(max(0, 4 - n)) for c in BITES[k]] if n <= 3 else []
    x0, x1 = 8.0, 88.0
    y0 = 6.0
    layer = 3.2
    side = 4.0 + layer * n          # the stack's front edge under the top face
    y1 = 90.0                       # bottom of the stack
    top_bot = y1 - side             # bottom of the top face
    # stack edge: one dark slab line per layer
    slab, _ = _bitten(_rounded_rect_pts(x0, y0 + 4, x1, y1, 9), bites)
    doc.add(path(_poly_d(slab), fill=doc.lin([(0, shade), (1, out)], 0, top_bot, 0, y1), stroke=out,
                 stroke_width="3", stroke_linejoin="round"))
    for k in range(1, n + 1):
        y = top_bot + 2.0 + layer * k
        if y < y1 - 2:
            doc.add(path(_line_outside((x0 + 4, y), (x1 - 4, y), bites), stroke=CHOC[0], stroke_width="1.1",
                         opacity="0.45"))
    # the top face
    face, on_bite = _bitten(_rounded_rect_pts(x0, y0, x1, top_bot, 9), bites)
    g = doc.lin([(0, hi), (0.35, base), (1, shade)], 0, y0, 0, top_bot)
    doc.add(path(_poly_d(face), fill=g, stroke=out, stroke_width="3", stroke_linejoin="round"))
    # grooves between 3 x 3 squares: a dark cut with a light lip below / right of it
    gx = [x0 + (x1 - x0) * k / 3.0 for k in (1, 2)]
    gy = [y0 + (top_bot - y0) * k / 3.0 for k in (1, 2)]
    for x in gx:
        doc.add(path(_line_outside((x, y0 + 3), (x, top_bot - 3), bites), stroke=out, stroke_width="2.6",
                     stroke_linecap="round", opacity="0.8"))
        doc.add(path(_line_outside((x + 2.2, y0 + 4), (x + 2.2, top_bot - 4), bites), stroke=hi, stroke_width="1.3",
                     stroke_linecap="round", opacity="0.7"))
    for y in gy:
        doc.add(path(_line_outside((x0 + 3, y), (x1 - 3, y), bites), stroke=out, stroke_width="2.6",
                     stroke_linecap="round", opacity="0.8"))
        doc.add(path(_line_outside((x0 + 4, y + 2.2), (x1 - 4, y + 2.2), bites), stroke=hi, stroke_width="1.3",
                     stroke_linecap="round", opacity="0.7"))
    # each square's glossy upper-left corner
    xs = [x0] + gx + [x1]
    ys = [y0] + gy + [top_bot]
    for j in range(3):
        for i in range(3):
            cx, cy = xs[i] + 5.5, ys[j] + 5
            if not _inside((cx + 3, cy + 2), bites, 2.5):
                doc.add(path("M%s,%s L%s,%s" % (f(cx), f(cy + 4), f(cx + 9), f(cy)), stroke="#ffffff",
                             stroke_width="2.2", stroke_linecap="round", opacity="0.35"))
    # a broad sheen across the top
    if not bites or not _inside((30, 12), bites, 4):
        doc.add(path(seg_d(ell_segs(0, 0, 14, 3.2), TF(34, 12.5, 1.0, -6)), fill="#ffffff", opacity="0.35"))
    # the broken edges of the bites show the lighter inside of the chocolate
    d, run = "", []
    for p, m in zip(face + [None], on_bite + [False]):
        if m:
            run.append(p)
        else:
            if len(run) > 1:
                d += "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in run)
            run = []
    if d:
        doc.add(path(d, stroke="#d29a68", stroke_width="2.4", stroke_linecap="round", stroke_linejoin="round",
                     transform="translate(0.0,1.2)", opacity="0.9"))
    return doc


def crystal(doc, hi, base, shade, out, engrave_idx):
    """Rock candy: a block of faceted crystal held in a riveted square frame, so it reads as an
    obstacle by its square silhouette and frame, tinted in its colour."""
    # the frame: a square with cut corners, dark iron tinted towards the colour
    frame = [(10, 3), (86, 3), (93, 10), (93, 86), (86, 93), (10, 93), (3, 86), (3, 10)]
    metal = doc.lin([(0, mix("#c8ccd6", hi, 0.25)), (0.5, mix("#6e7484", shade, 0.3)),
                     (1, mix("#2e3240", out, 0.4))], 0, 3, 0, 93)
    doc.add(poly(frame, metal, stroke=out, stroke_width="3.5", stroke_linejoin="round"))
    doc.add(poly([(11, 6), (85, 6), (90, 11)], "#ffffff", opacity="0.45"))
    # the crystal block: an inner square whose corners are cut, split into facets round a table
    outer = [(22, 14), (74, 14), (82, 22), (82, 74), (74, 82), (22, 82), (14, 74), (14, 22)]
    table = [(34, 30), (62, 30), (66, 34), (66, 62), (62, 66), (34, 66), (30, 62), (30, 34)]
    doc.add(poly(outer, out, stroke=out, stroke_width="4", stroke_linejoin="round"))
    g = doc.lin([(0, hi), (0.45, base), (1, shade)], 16, 14, 80, 84)
    doc.add(poly(outer, g))
    # facet shading: light from the top left
    shades = [("#ffffff", 0.55), ("#ffffff", 0.3), (out, 0.12), (out, 0.3), (out, 0.45), (out, 0.3), ("#ffffff", 0.1),
              ("#ffffff", 0.4)]
    for i in range(8):
        a, b2 = outer[i], outer[(i + 1) % 8]
        c, d = table[(i + 1) % 8], table[i]
        col, op = shades[i]
        doc.add(poly([a, b2, c, d], col, opacity=f(op)))
    doc.add(poly(table, doc.lin([(0, mix(hi, "#ffffff", 0.4)), (1, base)], 30, 30, 66, 66), stroke="#ffffff",
                 stroke_width="1.4", stroke_opacity="0.7", stroke_linejoin="round"))
    for a, b2 in zip(outer, table):
        doc.add(path("M%s,%s L%s,%s" % (f(a[0]), f(a[1]), f(b2[0]), f(b2[1])), stroke="#ffffff", stroke_width="1.2",
                     stroke_opacity="0.5"))
    # a crack across one facet and glints
    doc.add(path("M70,40 L62,48 L66,54 L58,60", stroke=out, stroke_width="1.6", stroke_linejoin="round",
                 stroke_linecap="round", opacity="0.55"))
    doc.add(poly([(24, 18), (42, 18), (26, 26)], "#ffffff", opacity="0.8"))
    sp = star_pts(4, 7, 2, -90)
    doc.add(poly([(72 + x, 24 + y) for x, y in sp], "#ffffff", opacity="0.95"))
    # rivets at the frame's corners
    for x, y in ((9.5, 9.5), (86.5, 9.5), (9.5, 86.5), (86.5, 86.5)):
        doc.add(circle(x, y, 3.6, mix("#e8ecf2", hi, 0.2), stroke=out, stroke_width="1.8"))
        doc.add(circle(x - 1, y - 1, 1.2, "#ffffff", opacity="0.9"))
    if engrave_idx:
        d = seg_d(sil(engrave_idx), TF(49, 49, 12.5))
        doc.add(path(d, stroke="#ffffff", stroke_width="2", opacity="0.55", stroke_linejoin="round"))
        d = seg_d(sil(engrave_idx), TF(48, 48, 12.5))
        doc.add(path(d, fill=shade, stroke=out, stroke_width="2.2", opacity="0.75", stroke_linejoin="round"))


def lego_box(idx):
    doc = Doc(96, 96)
    hi, base, shade, out = PAL[COLOURS[idx - 1]]
    crystal(doc, mix(hi, "#ffffff", 0.35), mix(base, hi, 0.3), shade, out, idx)
    return doc


def lego_box_generic():
    doc = Doc(96, 96)
    crystal(doc, "#ffffff", "#d6dbe2", "#8a919c", "#2c323c", 0)
    return doc


# ----- digits as round strokes, for badges large enough to read at half size ------

# Each digit in a box 1 wide and 2 high (top-left at 0,0), drawn as one round-capped stroke.
GLYPHS = {
    "0": "M0.5,0 C1.12,0 1.12,2 0.5,2 C-0.12,2 -0.12,0 0.5,0 Z",
    "1": "M0.12,0.45 L0.6,0 L0.6,2",
    "2": "M0.04,0.5 C0.06,-0.12 1.0,-0.16 0.98,0.55 C0.96,1.02 0.3,1.38 0.02,2 L1.02,2",
    "3": "M0.04,0.28 C0.3,-0.12 1.02,-0.02 0.96,0.5 C0.92,0.86 0.62,0.94 0.4,0.94 C0.72,0.94 1.04,1.1 1.0,1.5 "
         "C0.98,2.06 0.24,2.1 0.02,1.74",
    "4": "M0.76,2 L0.76,0 L0,1.38 L1.06,1.38",
    "5": "M0.96,0 L0.16,0 L0.08,0.86 C0.4,0.66 1.02,0.7 1.02,1.34 C1.02,2.06 0.24,2.1 0.02,1.74",
    "6": "M0.9,0.14 C0.5,-0.12 0.04,0.18 0.04,1.2 C0.04,2.06 0.98,2.1 0.98,1.34 C0.98,0.78 0.38,0.7 0.06,1.1",
    "7": "M0,0 L1.02,0 L0.38,2",
    "8": "M0.5,0.94 C-0.04,0.94 -0.04,0 0.5,0 C1.04,0 1.04,0.94 0.5,0.94 C-0.1,0.94 -0.1,2 0.5,2 "
         "C1.1,2 1.1,0.94 0.5,0.94 Z",
    "9": "M0.1,1.86 C0.5,2.12 0.96,1.82 0.96,0.8 C0.96,-0.06 0.02,-0.1 0.02,0.66 C0.02,1.22 0.62,1.3 0.94,0.9",
}
GLYPH_ADVANCE = 1.3


def glyphs_d(text, x, y, w):
    """Path data for digits whose top-left is x,y; each digit w wide and 2w high."""
    out = []
    for i, ch in enumerate(text):
        ox = x + i * w * GLYPH_ADVANCE
        toks = re.findall(r"[MLCZ]|-?[\d.]+", GLYPHS[ch])
        res, nums = [], []
        for t in toks:
            if t in "MLCZ":
                res.append(t)
            else:
                nums.append(float(t))
                if len(nums) == 2:
                    res.append("%s,%s " % (f(ox + nums[0] * w), f(y + nums[1] * w)))
                    nums = []
        out.append("".join(res).replace(" C", "C").replace(" L", "L").strip())
    return "".join(out)


def badge(doc, text, cx=None, cy=None):
    """The collectible's number: white digits on a dark pill with a white rim, in the lower right."""
    w = 10.0
    tw = w * (GLYPH_ADVANCE * (len(text) - 1) + 1)
    bw = max(tw + 15, 2 * w + 12)
    bh = 2 * w + 13
    cx = 94 - bw / 2 if cx is None else cx
    cy = 94 - bh / 2 if cy is None else cy
    x, y = cx - bw / 2, cy - bh / 2
    doc.add(rect(x - 1.5, y - 1.5, bw + 3, bh + 3, "#0a0f1e", rx=(bh + 3) / 2))
    doc.add(rect(x, y, bw, bh, "#ffffff", rx=bh / 2))
    doc.add(rect(x + 2.2, y + 2.2, bw - 4.4, bh - 4.4, doc.lin([(0, "#2a3a66"), (1, "#0c1430")], 0, y, 0, y + bh),
                 rx=(bh - 4.4) / 2))
    doc.add(path(glyphs_d(text, cx - tw / 2, cy - w, w), stroke="#ffffff", stroke_width="3.9",
                 stroke_linecap="round", stroke_linejoin="round"))


def question(doc, cx=48.0, cy=48.0, s=1.0, outline=MARK_OUT):
    d = "M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s" % (
        f(cx - 12 * s), f(cy - 12 * s), f(cx - 12 * s), f(cy - 28 * s), f(cx + 14 * s), f(cy - 28 * s),
        f(cx + 13 * s), f(cy - 12 * s), f(cx + 12 * s), f(cy - 2 * s), f(cx), f(cy - 2 * s), f(cx), f(cy + 10 * s))
    doc.add(path(d, stroke=outline, stroke_width=float(17 * s), stroke_linecap="round", stroke_linejoin="round"))
    doc.add(circle(cx, cy + 25 * s, 8.5 * s, outline))
    doc.add(path(d, stroke="#ffffff", stroke_width=float(10 * s), stroke_linecap="round", stroke_linejoin="round"))
    doc.add(circle(cx, cy + 25 * s, 5 * s, "#ffffff"))


# ----- treasures --------------------------------------------------------------

TOUT = "#2b1a0e"


def gold(doc, x1=20, y1=12, x2=76, y2=86):
    return doc.lin([(0, "#fff2a8"), (0.45, "#f7c640"), (1, "#b87410")], x1, y1, x2, y2)


def t_shell(doc):
    hx, hy, R = 48.0, 80.0, 56.0
    n = 7
    a0, a1 = -90 - 48, -90 + 48
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((hx + R * math.cos(a), hy + R * math.sin(a)))
    d = "M%s,%s L%s,%s" % (f(hx), f(hy), f(pts[0][0]), f(pts[0][1]))
    for i in range(n):
        am = math.radians(a0 + (a1 - a0) * (i + 0.5) / n)
        c = (hx + (R + 9) * math.cos(am), hy + (R + 9) * math.sin(am))
        d += " Q%s,%s %s,%s" % (f(c[0]), f(c[1]), f(pts[i + 1][0]), f(pts[i + 1][1]))
    d += "Z"
    g = doc.rad([(0, "#fff0e0"), (0.5, "#ffb48a"), (1, "#e0604a")], 40, 34, 60)
    doc.add(path(d, fill=g, stroke=TOUT, stroke_width="3.5", stroke_linejoin="round"))
    for i in range(1, n):
        a = math.radians(a0 + (a1 - a0) * i / n)
        doc.add(path("M%s,%s L%s,%s" % (f(hx + 10 * math.cos(a)), f(hy + 10 * math.sin(a)),
                                           f(hx + (R - 2) * math.cos(a)), f(hy + (R - 2) * math.sin(a))),
                     stroke="#b8503c", stroke_width="2.2", stroke_linecap="round", opacity="0.8"))
    doc.add(poly([(34, 74), (62, 74), (66, 88), (30, 88)], "#f29a78", stroke=TOUT, stroke_width="3",
                 stroke_linejoin="round"))
    doc.add(path(seg_d(ell_segs(0, 0, 10, 4), TF(34, 36, 1.0, -35)), fill="#ffffff", opacity="0.6"))


def t_anchor(doc):
    steel = "#a9bfd4"
    doc.add(thick("M48,24 L48,80", steel, 8, TOUT))
    doc.add(thick("M32,34 L64,34", steel, 7, TOUT))
    doc.add(thick("M18,58 Q22,82 48,84 Q74,82 78,58", steel, 7, TOUT))
    doc.add(path("M48,10 m-8,0 a8,8 0 1,0 16,0 a8,8 0 1,0 -16,0", stroke=TOUT, stroke_width="11"))
    doc.add(path("M48,10 m-8,0 a8,8 0 1,0 16,0 a8,8 0 1,0 -16,0", stroke=steel, stroke_width="5"))
    for sx in (1, -1):
        x = 48 + sx * 30
        doc.add(poly([(x - sx * 8, 62), (x + sx * 1, 46), (x + sx * 8, 64)], steel, stroke=TOUT, stroke_width="3",
                     stroke_linejoin="round"))
    doc.add(path("M46,28 L46,76", stroke="#ffffff", stroke_width="2", opacity="0.6", stroke_linecap="round"))


def t_coin(doc):
    for cx, cy, r in ((60, 58, 28), (40, 42, 32)):
        doc.add(circle(cx, cy, r, gold(doc, cx - r, cy - r, cx + r, cy + r), stroke=TOUT, stroke_width="3.5"))
        doc.add(circle(cx, cy, r - 6, "none", stroke="#b87410", stroke_width="2.2"))
    sp = star_pts(5, 13, 5.5, -90)
    doc.add(poly([(40 + x, 43 + y) for x, y in sp], "#ffe27a", stroke="#b87410", stroke_width="2",
                 stroke_linejoin="round"))
    doc.add(path(seg_d(ell_segs(0, 0, 9, 3.5), TF(28, 24, 1.0, -40)), fill="#ffffff", opacity="0.7"))


def t_key(doc):
    g = gold(doc)
    parts = []
    parts.append(thick("M32,48 L84,48", "#f2c040", 9, TOUT, cap="butt"))
    parts.append(thick("M72,50 L72,63 M82,50 L82,60", "#f2c040", 6, TOUT, cap="butt"))
    inner = "".join(parts)
    ring = (circle(20, 48, 15, g, stroke=TOUT, stroke_width="3.5") + circle(20, 48, 6, "#3a2610") +
            path("M12,42 Q16,36 22,36", stroke="#ffffff", stroke_width="2.5", stroke_linecap="round",
                 opacity="0.7"))
    doc.add('<g transform="rotate(-35 48 48)">' + inner + ring + "</g>")


def t_crown(doc):
    g = gold(doc, 20, 20, 76, 80)
    body = [(18, 66), (14, 32), (32, 48), (48, 24), (64, 48), (82, 32), (78, 66)]
    doc.add(poly(body, g, stroke=TOUT, stroke_width="3.5", stroke_linejoin="round"))
    for x, y in ((14, 32), (48, 24), (82, 32)):
        doc.add(circle(x, y - 3, 5, "#ffe27a", stroke=TOUT, stroke_width="2.5"))
    doc.add(rect(16, 64, 64, 14, g, rx=3, stroke=TOUT, stroke_width="3.5"))
    for x, c, r in ((32, "#3a9cff", 4), (48, "#f03c50", 5.5), (64, "#3cc45c", 4)):
        doc.add(circle(x, 71, r, c, stroke=TOUT, stroke_width="1.8"))
    doc.add(path("M24,58 L22,40", stroke="#ffffff", stroke_width="2.5", stroke_linecap="round", opacity="0.6"))


def t_bottle(doc):
    body = "M40,30 C40,40 22,42 22,54 L22,82 Q22,88 28,88 L68,88 Q74,88 74,82 L74,54 C74,42 56,40 56,30 Z"
    doc.add(rect(38, 18, 20, 16, "#bfeedd", stroke=TOUT, stroke_width="3"))
    doc.add(rect(39, 8, 18, 14, "#b4743e", rx=3, stroke=TOUT, stroke_width="3"))
    doc.add(path(body, fill="#9fe3c8", stroke=TOUT, stroke_width="3.5", stroke_linejoin="round"))
    doc.add(rect(32, 52, 32, 24, "#fbeec8", rx=2, stroke="#8a6030", stroke_width="2",
                 transform="rotate(-12 48 64)"))
    doc.add(path("M36,60 L58,56 M37,66 L56,62", stroke="#8a6030", stroke_width="1.6", stroke_linecap="round",
                 transform="rotate(-4 48 64)"))
    doc.add(rect(45, 50, 5, 28, "#e04050", transform="rotate(-12 48 64)"))
    doc.add(path("M28,56 L28,82", stroke="#ffffff", stroke_width="4", stroke_linecap="round", opacity="0.7"))
    doc.add(path(body, fill="#3fbf9a", opacity="0.25"))


def t_compass(doc):
    doc.add(path("M48,14 m-7,0 a7,7 0 1,0 14,0 a7,7 0 1,0 -14,0", stroke=TOUT, stroke_width="9"))
    doc.add(path("M48,14 m-7,0 a7,7 0 1,0 14,0 a7,7 0 1,0 -14,0", stroke="#f2c040", stroke_width="4"))
    doc.add(circle(48, 54, 34, gold(doc, 14, 20, 82, 88), stroke=TOUT, stroke_width="3.5"))
    doc.add(circle(48, 54, 26, "#fdf3dc", stroke="#8a6030", stroke_width="2"))
    for a in range(0, 360, 45):
        r1 = 21 if a % 90 == 0 else 23
        x1, y1 = 48 + r1 * math.cos(math.radians(a)), 54 + r1 * math.sin(math.radians(a))
        x2, y2 = 48 + 25 * math.cos(math.radians(a)), 54 + 25 * math.sin(math.radians(a))
        doc.add(path("M%s,%s L%s,%s" % (f(x1), f(y1), f(x2), f(y2)), stroke="#8a6030", stroke_width="2"))
    doc.add(poly([(48, 32), (55, 54), (41, 54)], "#e8323f", stroke=TOUT, stroke_width="2", stroke_linejoin="round"))
    doc.add(poly([(48, 76), (55, 54), (41, 54)], "#e8eef4", stroke=TOUT, stroke_width="2", stroke_linejoin="round"))
    doc.add(circle(48, 54, 3.5, "#f2c040", stroke=TOUT, stroke_width="1.5"))
    doc.add(path("M28,42 Q32,32 42,30", stroke="#ffffff", stroke_width="3", stroke_linecap="round", opacity="0.7"))


def t_map(doc):
    par = "#f3deb0"
    doc.add(path("M18,20 L78,20 L78,76 L18,76 Z", fill=par, stroke=TOUT, stroke_width="3.5", stroke_linejoin="round"))
    for x in (12, 78):
        doc.add(rect(x, 14, 8, 68, "#e2c48c", rx=4, stroke=TOUT, stroke_width="3"))
    doc.add(path("M30,36 Q36,26 46,32 Q54,36 50,44 Q44,52 34,48 Q26,44 30,36 Z", fill="#9fd39a", stroke="#5a7a3a",
                 stroke_width="1.8"))
    pts = [(30, 66), (38, 60), (46, 62), (54, 56), (58, 48), (64, 42)]
    for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
        doc.add(path("M%s,%s L%s,%s" % (f(x1), f(y1), f((x1 + x2) / 2), f((y1 + y2) / 2)), stroke="#8a4a20",
                     stroke_width="2.4", stroke_linecap="round"))
    doc.add(path("M60,30 L70,40 M70,30 L60,40", stroke="#e0303c", stroke_width="4", stroke_linecap="round"))


def t_goblet(doc):
    g = gold(doc, 22, 14, 74, 86)
    doc.add(path("M30,86 C30,74 66,74 66,86 Z", fill=g, stroke=TOUT, stroke_width="3.5", stroke_linejoin="round"))
    doc.add(rect(43, 52, 10, 26, g, stroke=TOUT, stroke_width="3"))
    doc.add(ellipse(48, 64, 8, 4, g, stroke=TOUT, stroke_width="2.5"))
    doc.add(path("M20,16 L76,16 C76,44 64,56 48,56 C32,56 20,44 20,16 Z", fill=g, stroke=TOUT, stroke_width="3.5",
                 stroke_linejoin="round"))
    doc.add(ellipse(48, 16, 28, 5, "#8a1a3a", stroke=TOUT, stroke_width="3"))
    doc.add(circle(48, 34, 6, "#3a9cff", stroke=TOUT, stroke_width="2"))
    doc.add(circle(32, 31, 3.5, "#f03c50", stroke=TOUT, stroke_width="1.5"))
    doc.add(circle(64, 31, 3.5, "#f03c50", stroke=TOUT, stroke_width="1.5"))
    doc.add(path("M27,24 Q28,38 36,46", stroke="#ffffff", stroke_width="3", stroke_linecap="round", opacity="0.6"))


def t_trident(doc):
    col = "#f2c040"
    doc.add(thick("M48,40 L48,90", "#2aa6a0", 7, TOUT))
    doc.add(thick("M24,24 L24,40 Q24,50 48,50 Q72,50 72,40 L72,24", col, 6, TOUT))
    doc.add(thick("M48,50 L48,18", col, 6, TOUT))
    for x, y in ((24, 22), (48, 14), (72, 22)):
        doc.add(poly([(x, y - 12), (x + 8, y + 4), (x - 8, y + 4)], col, stroke=TOUT, stroke_width="3",
                     stroke_linejoin="round"))
    for y in (62, 72, 82):
        doc.add(path("M44,%d L52,%d" % (y, y - 4), stroke="#f2c040", stroke_width="2.5", stroke_linecap="round"))


def t_wheel(doc):
    wood = "#c07a3a"
    spokes = ""
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        spokes += "M%s,%s L%s,%s" % (f(48 + 8 * math.cos(a)), f(48 + 8 * math.sin(a)),
                                     f(48 + 40 * math.cos(a)), f(48 + 40 * math.sin(a)))
    doc.add(path(spokes, stroke=TOUT, stroke_width="11", stroke_linecap="round"))
    doc.add(path(spokes, stroke=wood, stroke_width="5", stroke_linecap="round"))
    doc.add(circle(48, 48, 27, "none", stroke=TOUT, stroke_width="13"))
    doc.add(circle(48, 48, 27, "none", stroke="#d88f4a", stroke_width="7"))
    doc.add(circle(48, 48, 27, "none", stroke="#f0b070", stroke_width="2", opacity="0.7"))
    doc.add(circle(48, 48, 10, "#f2c040", stroke=TOUT, stroke_width="3"))
    doc.add(circle(48, 48, 3.5, "#8a5a20"))


def t_spyglass(doc):
    g = gold(doc, 0, 36, 0, 60)
    inner = (rect(10, 42, 20, 12, "#8a5a2a", rx=2, stroke=TOUT, stroke_width="3") +
             rect(28, 39, 22, 18, g, rx=2, stroke=TOUT, stroke_width="3") +
             rect(48, 34, 36, 28, "#6a3a1c", rx=3, stroke=TOUT, stroke_width="3.5") +
             rect(56, 34, 5, 28, g, stroke=TOUT, stroke_width="2") +
             rect(80, 32, 8, 32, g, rx=2, stroke=TOUT, stroke_width="3") +
             ellipse(88, 48, 3, 13, "#9ad8ff", stroke=TOUT, stroke_width="2") +
             path("M52,39 L78,39", stroke="#ffffff", stroke_width="2.5", stroke_linecap="round", opacity="0.5"))
    doc.add('<g transform="rotate(-32 48 48)">' + inner + "</g>")


def t_ring(doc):
    doc.add(ellipse(48, 62, 26, 22, "none", stroke=TOUT, stroke_width="13"))
    doc.add(ellipse(48, 62, 26, 22, "none", stroke="#f2c040", stroke_width="7"))
    doc.add(path("M28,54 Q30,46 38,43", stroke="#fff2a8", stroke_width="2.5", stroke_linecap="round"))
    doc.add(poly([(38, 42), (58, 42), (54, 36), (42, 36)], "#f2c040", stroke=TOUT, stroke_width="2.5",
                 stroke_linejoin="round"))
    gem = [(32, 24), (40, 12), (56, 12), (64, 24), (48, 42)]
    doc.add(poly(gem, doc.lin([(0, "#e8ffff"), (0.5, "#5fe0f0"), (1, "#1a8ab0")], 36, 10, 60, 42), stroke=TOUT,
                 stroke_width="3", stroke_linejoin="round"))
    doc.add(path("M32,24 L64,24 M40,12 L44,24 L48,42 M56,12 L52,24 L48,42", stroke="#ffffff", stroke_width="1.4",
                 opacity="0.8"))
    sp = star_pts(4, 6, 1.8, -90)
    doc.add(poly([(70 + x, 14 + y) for x, y in sp], "#ffffff"))


def t_bell(doc):
    g = gold(doc, 20, 14, 76, 80)
    doc.add(path("M48,12 m-6,0 a6,6 0 1,0 12,0 a6,6 0 1,0 -12,0", stroke=TOUT, stroke_width="9"))
    doc.add(path("M48,12 m-6,0 a6,6 0 1,0 12,0 a6,6 0 1,0 -12,0", stroke="#f2c040", stroke_width="4"))
    doc.add(circle(48, 80, 7, "#8a5a20", stroke=TOUT, stroke_width="3"))
    doc.add(path("M48,18 C30,18 28,36 28,50 C28,62 18,64 16,70 L80,70 C78,64 68,62 68,50 C68,36 66,18 48,18 Z",
                 fill=g, stroke=TOUT, stroke_width="3.5", stroke_linejoin="round"))
    doc.add(rect(12, 68, 72, 9, g, rx=4.5, stroke=TOUT, stroke_width="3.5"))
    doc.add(path("M28,44 L68,44", stroke="#b87410", stroke_width="2.5"))
    doc.add(path("M36,26 Q32,36 34,58", stroke="#ffffff", stroke_width="3", stroke_linecap="round", opacity="0.6"))


def t_lantern(doc):
    iron = "#4a5a6a"
    doc.add(path("M36,18 C36,4 60,4 60,18", stroke=TOUT, stroke_width="8", stroke_linecap="round"))
    doc.add(path("M36,18 C36,4 60,4 60,18", stroke=iron, stroke_width="3.5", stroke_linecap="round"))
    glow = doc.rad([(0, "#fffbe0"), (0.5, "#ffd84a"), (1, "#f08a1a")], 48, 52, 26)
    doc.add(rect(28, 26, 40, 50, glow, rx=3, stroke=TOUT, stroke_width="3.5"))
    doc.add(path("M48,38 C56,48 56,60 48,64 C40,60 40,48 48,38 Z", fill="#ff7a1a", stroke="#c04a00",
                 stroke_width="1.5"))
    doc.add(path("M48,48 C51,54 51,60 48,62 C45,60 45,54 48,48 Z", fill="#fff6a0"))
    doc.add(path("M38,26 L38,76 M58,26 L58,76", stroke=iron, stroke_width="3.5"))
    doc.add(poly([(26, 28), (70, 28), (62, 16), (34, 16)], iron, stroke=TOUT, stroke_width="3",
                 stroke_linejoin="round"))
    doc.add(rect(22, 74, 52, 12, iron, rx=3, stroke=TOUT, stroke_width="3"))
    doc.add(path("M32,32 L32,60", stroke="#ffffff", stroke_width="2.5", stroke_linecap="round", opacity="0.7"))


def t_hourglass(doc):
    wood = "#a0602a"
    glass = "M32,18 L64,18 C64,34 52,42 52,48 C52,54 64,62 64,78 L32,78 C32,62 44,54 44,48 C44,42 32,34 32,18 Z"
    doc.add(path(glass, fill="#dff4ff", stroke=TOUT, stroke_width="3", stroke_linejoin="round"))
    doc.add(path("M37,28 L59,28 C56,36 50,40 48,44 C46,40 40,36 37,28 Z", fill="#f2c860"))
    doc.add(path("M48,46 L48,66", stroke="#f2c860", stroke_width="2"))
    doc.add(path("M34,76 Q48,56 62,76 Z", fill="#f2c860"))
    doc.add(path("M37,22 Q38,32 45,40", stroke="#ffffff", stroke_width="2.5", stroke_linecap="round"))
    for x in (24, 67):
        doc.add(rect(x, 16, 5, 64, wood, stroke=TOUT, stroke_width="2.5"))
    doc.add(rect(18, 8, 60, 10, wood, rx=3, stroke=TOUT, stroke_width="3"))
    doc.add(rect(18, 78, 60, 10, wood, rx=3, stroke=TOUT, stroke_width="3"))


def t_cutlass(doc):
    blade = doc.lin([(0, "#ffffff"), (0.5, "#c8d4e0"), (1, "#7a8898")], 0, 40, 0, 56)
    inner = (path("M38,44 L78,40 C90,39 94,46 88,52 C80,58 62,56 38,53 Z", fill=blade, stroke=TOUT,
                  stroke_width="3.5", stroke_linejoin="round") +
             path("M42,47 L80,44", stroke="#ffffff", stroke_width="1.8", stroke_linecap="round") +
             rect(14, 44, 20, 9, "#7a3f1c", rx=3, stroke=TOUT, stroke_width="3") +
             path("M34,36 L34,62 Q20,66 14,56", fill="none", stroke=TOUT, stroke_width="9", stroke_linecap="round",
                  stroke_linejoin="round") +
             path("M34,36 L34,62 Q20,66 14,56", fill="none", stroke="#f2c040", stroke_width="4",
                  stroke_linecap="round", stroke_linejoin="round") +
             circle(10, 48, 5.5, "#f2c040", stroke=TOUT, stroke_width="2.5"))
    doc.add('<g transform="rotate(-40 50 48)">' + inner + "</g>")


def t_helmet(doc):
    cop = doc.rad([(0, "#ffd2a0"), (0.5, "#e08a44"), (1, "#9a4a1a")], 36, 30, 50)
    doc.add(poly([(22, 70), (74, 70), (84, 88), (12, 88)], "#c87a3a", stroke=TOUT, stroke_width="3.5",
                 stroke_linejoin="round"))
    doc.add(circle(48, 44, 33, cop, stroke=TOUT, stroke_width="3.5"))
    doc.add(circle(16, 48, 7, "#c87a3a", stroke=TOUT, stroke_width="3"))
    doc.add(circle(80, 48, 7, "#c87a3a", stroke=TOUT, stroke_width="3"))
    doc.add(circle(48, 46, 17, "#f2c040", stroke=TOUT, stroke_width="3"))
    doc.add(circle(48, 46, 12, doc.rad([(0, "#7ad8ff"), (1, "#0a3a6a")], 44, 42, 16), stroke=TOUT,
                   stroke_width="2"))
    doc.add(path("M41,42 Q43,37 48,36", stroke="#ffffff", stroke_width="2.5", stroke_linecap="round"))
    for a in (45, 135, 225, 315):
        doc.add(circle(48 + 14.5 * math.cos(math.radians(a)), 46 + 14.5 * math.sin(math.radians(a)), 1.8, TOUT))
    for x in (24, 40, 56, 72):
        doc.add(circle(x, 80, 2.2, "#f2c040", stroke=TOUT, stroke_width="1"))
    doc.add(path("M26,26 Q32,16 44,14", stroke="#ffffff", stroke_width="3", stroke_linecap="round", opacity="0.6"))


def t_necklace(doc):
    pts = []
    n = 15
    for i in range(n):
        t = math.radians(-100 + 200 * i / (n - 1))
        pts.append((48 + 34 * math.sin(t), 14 + 46 * math.cos(t)))
    d = "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in pts)
    doc.add(path(d, stroke="#b08a50", stroke_width="1.5"))
    doc.add(path("M48,60 L48,68", stroke=TOUT, stroke_width="3"))
    for x, y in pts:
        doc.add(circle(x, y, 5.2, "#efe4ee", stroke=TOUT, stroke_width="2"))
        doc.add(circle(x - 1.6, y - 1.6, 1.6, "#ffffff"))
    dg = doc.rad([(0, "#ffffff"), (0.5, "#ffc8e0"), (1, "#d0709a")], 44, 70, 16)
    doc.add(path("M48,66 C40,72 38,86 48,88 C58,86 56,72 48,66 Z", fill=dg, stroke=TOUT, stroke_width="3",
                 stroke_linejoin="round"))
    doc.add(rect(44, 62, 8, 6, "#f2c040", rx=2, stroke=TOUT, stroke_width="2"))


def t_gold_bars(doc):
    def bar(cx, by):
        g = gold(doc, cx - 19, by - 18, cx + 19, by)
        doc.add(poly([(cx - 20, by), (cx + 20, by), (cx + 14, by - 18), (cx - 14, by - 18)], g, stroke=TOUT,
                     stroke_width="3.2", stroke_linejoin="round"))
        doc.add(poly([(cx - 11, by - 15), (cx + 11, by - 15), (cx + 9, by - 11), (cx - 9, by - 11)], "#fff2a8",
                     opacity="0.8"))
    bar(29, 80)
    bar(67, 80)
    bar(48, 62)
    sp = star_pts(4, 9, 2.6, -90)
    doc.add(poly([(70 + x, 30 + y) for x, y in sp], "#ffffff", stroke="#d0a020", stroke_width="1.2"))
    sp = star_pts(4, 5, 1.6, -90)
    doc.add(poly([(24 + x, 42 + y) for x, y in sp], "#ffffff", stroke="#d0a020", stroke_width="1"))


TOYS = [t_shell, t_anchor, t_coin, t_key, t_crown, t_bottle, t_compass, t_map, t_goblet, t_trident, t_wheel,
        t_spyglass, t_ring, t_bell, t_lantern, t_hourglass, t_cutlass, t_helmet, t_necklace, t_gold_bars]


def toy(n):
    doc = Doc(96, 96)
    TOYS[n - 1](doc)
    badge(doc, str(n))
    return doc


def toy_box():
    doc = Doc(96, 60)
    wood = doc.lin([(0, "#c98a4a"), (1, "#7a4420")], 0, 20, 0, 58)
    lid = doc.lin([(0, "#e0a060"), (1, "#9a5a2a")], 0, 2, 0, 26)
    g = gold(doc, 0, 4, 0, 58)
    # gold glimmer peeking out
    doc.add(path("M12,24 Q24,12 36,20 Q48,10 60,20 Q72,12 84,24 Z", fill="#ffd84a", stroke=TOUT,
                 stroke_width="2.5", stroke_linejoin="round"))
    doc.add(path("M6,26 L6,16 C6,4 90,4 90,16 L90,26 Z", fill=lid, stroke=TOUT, stroke_width="3",
                 stroke_linejoin="round", transform="translate(0,-2)"))
    doc.add(rect(6, 24, 84, 33, wood, rx=3, stroke=TOUT, stroke_width="3"))
    doc.add(path("M8,36 L88,36 M8,46 L88,46", stroke="#5a2e12", stroke_width="1.6", opacity="0.7"))
    for x in (16, 73):
        doc.add(rect(x, 24, 7, 33, g, stroke=TOUT, stroke_width="2"))
        doc.add(path("M%s,5 L%s,24" % (f(x + 3.5), f(x + 3.5)), stroke=TOUT, stroke_width="9"))
        doc.add(path("M%s,5 L%s,24" % (f(x + 3.5), f(x + 3.5)), stroke="#f2c040", stroke_width="5"))
    doc.add(rect(5, 21, 86, 6, g, rx=2, stroke=TOUT, stroke_width="2"))
    doc.add(rect(41, 22, 14, 16, g, rx=3, stroke=TOUT, stroke_width="2.5"))
    doc.add(circle(48, 29, 2.6, TOUT))
    doc.add(path("M48,30 L48,35", stroke=TOUT, stroke_width="2.2", stroke_linecap="round"))
    doc.add(path("M18,8 Q30,4 44,4", stroke="#ffffff", stroke_width="2.5", stroke_linecap="round", opacity="0.5"))
    return doc


def waffle(n):
    doc = Doc(96, 96)
    op = {1: 0.62, 2: 0.78, 3: 0.92}[n]
    sand = {1: "#f7d49c", 2: "#eebc7c", 3: "#e0a462"}[n]
    edge = {1: "#b07a3c", 2: "#94602a", 3: "#7a4818"}[n]
    doc.add(rect(2, 2, 92, 92, sand, rx=12, opacity=f(op), stroke=edge, stroke_width=f(1.5 + n),
                 stroke_opacity="0.9"))
    # inner layer rims: one per layer
    for i in range(1, n):
        k = 2 + 7 * i
        doc.add(rect(k, k, 96 - 2 * k, 96 - 2 * k, "none", rx=max(4, 12 - 3 * i), stroke=edge,
                     stroke_width="2", opacity="0.75"))
    # coral pores: a waffle of dimples
    step = 20
    for j in range(4):
        for i in range(4):
            x, y = 18 + i * step, 18 + j * step
            doc.add(circle(x, y, 3.4 + 0.6 * n, edge, opacity=f(0.25 + 0.12 * n)))
            doc.add(circle(x - 1, y - 1, 1.4, "#fff6e0", opacity="0.6"))
    doc.add(path("M10,14 Q12,8 20,7", stroke="#fff6e0", stroke_width="2.5", stroke_linecap="round", opacity="0.7"))
    return doc


def locked():
    doc = Doc(96, 96)
    rope_d = ""
    lo, hi = 6.0, 90.0
    for k in range(-3, 4):
        # "\" lines: y = x - k*24
        off = k * 24.0
        x1, x2 = max(lo, lo + off), min(hi, hi + off)
        if x2 - x1 > 4:
            rope_d += "M%s,%s L%s,%s" % (f(x1), f(x1 - off), f(x2), f(x2 - off))
        # "/" lines: y = 96 - x + off
        x1, x2 = max(lo, 96 - hi + off), min(hi, 96 - lo + off)
        if x2 - x1 > 4:
            rope_d += "M%s,%s L%s,%s" % (f(x1), f(96 - x1 + off), f(x2), f(96 - x2 + off))
    doc.add(path(rope_d, stroke="#1c2430", stroke_width="6.5", stroke_linecap="round", opacity="0.55"))
    doc.add(path(rope_d, stroke="#e8d2a0", stroke_width="3", stroke_linecap="round", opacity="0.9"))
    doc.add(rect(5, 5, 86, 86, "none", rx=14, stroke="#1c2430", stroke_width="7", opacity="0.55"))
    doc.add(rect(5, 5, 86, 86, "none", rx=14, stroke="#e8d2a0", stroke_width="3.5"))
    for k in range(-2, 3):
        for m in range(-2, 3):
            x, y = 48 + (k + m) * 12, 48 + (k - m) * 12
            if 10 < x < 86 and 10 < y < 86:
                doc.add(circle(x, y, 3, "#c9a468", stroke="#1c2430", stroke_width="1.2"))
    # padlock
    doc.add(path("M66,70 L66,63 C66,55 80,55 80,63 L80,70", stroke="#1c2430", stroke_width="7"))
    doc.add(path("M66,70 L66,63 C66,55 80,55 80,63 L80,70", stroke="#c8d0dc", stroke_width="3"))
    doc.add(rect(61, 68, 24, 20, gold(doc, 0, 68, 0, 88), rx=4, stroke="#1c2430", stroke_width="2.8"))
    doc.add(circle(73, 76, 2.6, "#1c2430"))
    doc.add(path("M73,77 L73,83", stroke="#1c2430", stroke_width="2.4", stroke_linecap="round"))
    return doc


# ---------------------------------------------------------------------------
# Tiles, mask, background
# ---------------------------------------------------------------------------

LIGHT_TILE = "#2b6488"
DARK_TILE = "#1f4f70"


def tile(col, dot_col):
    doc = Doc(96, 96)
    doc.add(rect(0, 0, 96, 96, col))
    doc.add(rect(6, 6, 84, 84, "none", rx=10, stroke="#ffffff", stroke_width="1.5", opacity="0.05"))
    for x, y, r in ((22, 30, 1.6), (64, 20, 1.2), (74, 66, 1.8), (36, 72, 1.2), (52, 48, 1.0)):
        doc.add(circle(x, y, r, dot_col, opacity="0.12"))
    return doc


def empty():
    return Doc(96, 96)


def background():
    W, H = 1080, 1920
    doc = Doc(W, H)
    sea = doc.lin([(0, "#5cc8e8"), (0.28, "#2390c0"), (0.62, "#125a8c"), (1, "#08284a")], 0, 0, 0, H)
    doc.add(rect(0, 0, W, H, sea))
    ray = doc.lin([(0, "#ffffff", 0.16), (0.5, "#ffffff", 0.06), (1, "#ffffff", 0)], 0, 0, 0, 1250)
    for x0, w0, x1, w1 in ((120, 50, -40, 160), (360, 34, 330, 130), (590, 56, 700, 190), (820, 34, 980, 150),
                           (980, 40, 1220, 180)):
        doc.add(poly([(x0, 0), (x0 + w0, 0), (x1 + w1, 1250), (x1, 1250)], ray))
    for y, a in ((40, 0.18), (90, 0.12), (150, 0.08)):
        d = "M0,%d" % y
        for i in range(9):
            x = i * 135
            d += " Q%d,%d %d,%d" % (x + 67, y + (14 if i % 2 else -14), x + 135, y)
        doc.add(path(d, stroke="#ffffff", stroke_width="6", opacity=f(a), stroke_linecap="round"))
    # back dune
    doc.add(path("M0,1690 C200,1630 380,1690 560,1680 C760,1670 900,1620 1080,1650 L1080,1920 L0,1920 Z",
                 fill="#0f3c60"))
    rnd = random.Random(7)

    def coral(x, y, ang, ln, depth, acc):
        x2 = x + ln * math.cos(math.radians(ang))
        y2 = y + ln * math.sin(math.radians(ang))
        acc.setdefault(depth, []).append("M%s,%s L%s,%s" % (f(x), f(y), f(x2), f(y2)))
        if depth < 3:
            for da in (-28 - rnd.random() * 12, 24 + rnd.random() * 12):
                a2 = ang + da
                a2 = max(-160.0, min(-20.0, a2 + (-90 - a2) * 0.25))  # keep growing upwards
                coral(x2, y2, a2, ln * 0.78, depth + 1, acc)

    # staghorn corals (thick rounded branches), back then front
    for x, y, ln, wd, col, tip in ((130, 1760, 120, 44, "#1e4a78", "#2c5c8c"), (950, 1740, 130, 46, "#2a3f78", "#3a5090"),
                                   (330, 1830, 80, 32, "#3a3a78", "#4c4c90"), (770, 1840, 90, 34, "#1a5672", "#266a86")):
        acc = {}
        coral(x, y, -90, ln, 0, acc)
        for dpt in sorted(acc):
            doc.add(path("".join(acc[dpt]), stroke=col, stroke_width=f(wd * 0.74 ** dpt), stroke_linecap="round"))
        # lighter polyp tips
        tips = "".join(m for m in acc[max(acc)])
        ends = re.findall(r"L([\d.-]+),([\d.-]+)", tips)
        for ex, ey in ends:
            doc.add(circle(float(ex), float(ey), wd * 0.74 ** max(acc) * 0.42, tip))
    # brain / boulder corals
    for cx, cy, rx, ry, col in ((560, 1830, 110, 70, "#2e3f72"), (40, 1850, 90, 80, "#23507a"),
                                (1050, 1840, 90, 70, "#1f4f72")):
        doc.add(ellipse(cx, cy, rx, ry, col))
        d = ""
        for i in range(3):
            k = 0.35 + 0.22 * i
            d += "M%s,%s Q%s,%s %s,%s" % (f(cx - rx * k * 1.6), f(cy - ry * (0.2 - 0.25 * i) ),
                                          f(cx), f(cy - ry * (0.95 - 0.3 * i)), f(cx + rx * k * 1.6),
                                          f(cy - ry * (0.2 - 0.25 * i)))
        doc.add(path(d, stroke="#ffffff", stroke_width="5", opacity="0.08", stroke_linecap="round"))
    # tube sponges
    for x, y, w, h, col in ((230, 1800, 34, 150, "#3e3470"), (268, 1810, 28, 110, "#463c7c"),
                            (860, 1790, 32, 140, "#2e4c7a"), (894, 1800, 26, 96, "#365888")):
        doc.add(rect(x - w / 2, y - h, w, h + 60, col, rx=w / 2))
        doc.add(ellipse(x, y - h + w * 0.4, w * 0.32, w * 0.16, "#1a1f40", opacity="0.6"))
    # sea fans
    for cx, cy, r, col in ((470, 1840, 130, "#23406a"), (640, 1860, 100, "#1c4a6e")):
        d = ""
        for i in range(11):
            a = math.radians(-165 + i * 15)
            d += "M%d,%d Q%s,%s %s,%s" % (cx, cy, f(cx + r * 0.5 * math.cos(a) + 10), f(cy + r * 0.5 * math.sin(a)),
                                        f(cx + r * math.cos(a)), f(cy + r * math.sin(a)))
        doc.add(path(d, stroke=col, stroke_width="9", stroke_linecap="round"))
    # seaweed
    for x, h, col in ((180, 300, "#12506a"), (300, 240, "#0f4660"), (930, 280, "#12506a"), (1030, 340, "#0f4660"),
                      (700, 200, "#145a70")):
        d = "M%d,1920" % x
        y = 1920
        seg = h / 4.0
        for i in range(4):
            sx = 26 if i % 2 == 0 else -26
            d += " Q%s,%s %s,%s" % (f(x + sx), f(y - seg / 2), f(x), f(y - seg))
            y -= seg
        doc.add(path(d, stroke=col, stroke_width="16", stroke_linecap="round"))
    # front sand
    sand = doc.lin([(0, "#c9a66b"), (1, "#8a6a3a")], 0, 1780, 0, 1920)
    doc.add(path("M0,1820 C180,1780 360,1830 540,1815 C720,1800 900,1770 1080,1800 L1080,1920 L0,1920 Z", fill=sand))
    doc.add(path("M0,1820 C180,1780 360,1830 540,1815 C720,1800 900,1770 1080,1800", stroke="#e8cc94",
                 stroke_width="5", opacity="0.6"))
    for x, y, r in ((90, 1540, 22), (130, 1440, 12), (70, 1360, 16), (110, 1250, 8), (990, 1500, 18),
                    (1020, 1380, 10), (960, 1300, 14), (1000, 1180, 7), (60, 980, 9), (1030, 900, 11)):
        doc.add(circle(x, y, r, "#ffffff", fill_opacity="0.06", stroke="#ffffff", stroke_width="3",
                       stroke_opacity="0.3"))
        doc.add(circle(x - r * 0.35, y - r * 0.35, r * 0.22, "#ffffff", opacity="0.45"))
    return doc


# ---------------------------------------------------------------------------
# Border pieces
# ---------------------------------------------------------------------------
#
# Every border piece is computed in edge-local coordinates: u runs along the
# tile's edge (-0.55..0.55 world units, the piece's extent), v is the distance
# outward from the tile's edge (0..0.14).  The rim is the set of points outside
# the playable area within RIM_OUT of it; it is drawn as nested bands (dark
# outer line, pale sand band, light inner streak).  Each band is "all points
# within distance r of the playable cells near this edge":
#   straight end:  the band runs past the end of the piece (clipped by the
#                  picture's bounds, and continued by the neighbour's piece);
#   outer corner:  the band turns round a circle centred CORNER_IN inside the
#                  tile corner, which keeps the whole corner within the two
#                  meeting pieces (the perpendicular piece draws the same circle);
#   bevel (inner): the band ends on the mitre from the tile corner (u = +-0.48,
#                  v = 0) outwards, where the diagonal neighbour's edge becomes the
#                  nearer; that neighbour's piece draws the other side of the mitre
#                  and both draw a thin sliver past it, so they join without a gap.
# Every piece draws the rim picture restricted to its own area; where pieces
# overlap they agree, so the order in which they are drawn does not matter.

HALF = 0.48
RIM_OUT = 0.12
CORNER_IN = 0.06
RIM_BANDS = [(0.12, "#3a1e10"), (0.088, "#f2d9a6"), (0.07, "#fff3d6"), (0.054, "#f2d9a6")]
PIECE_LEN = 1.10
PIECE_TH = 0.14


MITRE_OVERLAP = 0.02  # how far past the mitre each piece draws at the rim's outer edge


def border_shapes(end_a, end_b):
    """Shapes in (u, v) world coordinates; end_a at u<0, end_b at u>0.
    ends: 'straight', 'corner', 'bevel'. Returns list of (kind, params, colour).

    At a bevel (an inner corner, where the diagonal neighbour's edge runs along u = +-HALF,
    v >= 0) the two pieces meet on a mitre: each draws its bands only on its own side of the
    diagonal, where its edge is the nearer, plus a sliver past it that widens from nothing at
    the tile corner. The bands of the two edges then join like a picture frame's, and a pixel
    of misplacement between the pieces shows as a small jog on the mitre rather than one
    piece's light bands cutting across the other's dark line."""
    shapes = []
    big = PIECE_LEN  # far enough past the piece's ends
    for r, col in RIM_BANDS:
        lo = -big
        hi = big
        if end_a == "corner":
            lo = -HALF + CORNER_IN
        if end_b == "corner":
            hi = HALF - CORNER_IN
        # the band's four corners: (u at v = 0, u at v = r) at each end
        lo0, lo1 = lo, lo
        hi0, hi1 = hi, hi
        if end_a == "bevel":
            lo0, lo1 = -HALF, -HALF + r - MITRE_OVERLAP
        if end_b == "bevel":
            hi0, hi1 = HALF, HALF - r + MITRE_OVERLAP
        if end_a == "bevel" or end_b == "bevel":
            shapes.append(("poly", [(lo0, 0.0), (hi0, 0.0), (hi1, r), (lo1, r)], col))
        else:
            shapes.append(("rect", (lo, 0.0, hi, r), col))
        for end, sgn in ((end_a, -1), (end_b, 1)):
            if end == "corner":
                shapes.append(("circle", (sgn * (HALF - CORNER_IN), -CORNER_IN, r + CORNER_IN), col))
    return shapes


def border_doc(side, end_a, end_b):
    """side: top, bottom, left, right. end_a is the left (top/bottom) or top (left/right) end."""
    L, T = PIECE_LEN * 100, PIECE_TH * 100
    horiz = side in ("top", "bottom")
    doc = Doc(int(round(L if horiz else T)), int(round(T if horiz else L)))

    def m(u, v):  # edge-local world coords -> viewBox coords
        a = (u + PIECE_LEN / 2) * 100
        if side == "top":
            return a, (PIECE_TH - v) * 100
        if side == "bottom":
            return a, v * 100
        if side == "left":
            return (PIECE_TH - v) * 100, a
        return v * 100, a

    # clamp what is drawn to a little past the picture so files stay tidy
    umin, umax = -PIECE_LEN / 2 - 0.02, PIECE_LEN / 2 + 0.02
    vmax = PIECE_TH + 0.02
    for kind, p, col in border_shapes(end_a, end_b):
        if kind == "rect":
            u0, v0, u1, v1 = p
            u0, u1 = max(u0, umin), min(u1, umax)
            v1 = min(v1, vmax)
            if u1 <= u0:
                continue
            (x0, y0), (x1, y1) = m(u0, v0), m(u1, v1)
            doc.add(rect(min(x0, x1), min(y0, y1), abs(x1 - x0), abs(y1 - y0), col))
        elif kind == "poly":
            pts = [m(max(umin, min(umax, u)), min(v, vmax)) for u, v in p]
            doc.add(poly(pts, col))
        else:
            u, v, r = p
            x, y = m(u, v)
            doc.add(circle(x, y, r * 100, col))
    return doc


END_WORDS = {
    "top": (("left_bevel_", "top_", "left_corner_"), ("right_bevel", "top", "right_corner")),
    "bottom": (("left_bevel_", "bottom_", "left_corner_"), ("right_bevel", "bottom", "right_corner")),
    "left": (("top_bevel_", "left_", "top_corner_"), ("bottom_bevel", "left", "bottom_corner")),
    "right": (("top_bevel_", "right_", "top_corner_"), ("bottom_bevel", "right", "bottom_corner")),
}
END_KINDS = ("bevel", "straight", "corner")
BORDER_DIRS = {"top": "TopBorder", "bottom": "BottomBorder", "left": "LeftBorder", "right": "RightBorder"}


def border_name(side, end_a, end_b):
    wa, wb = END_WORDS[side]
    return side + "_" + wa[END_KINDS.index(end_a)] + wb[END_KINDS.index(end_b)]


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------

def all_docs():
    """(resource path, Doc) for every SVG."""
    out = []
    items = "Prefabs/items/"
    for i, c in enumerate(COLOURS, 1):
        out.append((items + c + "box", piece(i)))
        for kind in ("column", "row", "bomb", "cross"):
            out.append((items + "%s_%s" % (c, kind), piece(i, kind)))
    out.append((items + "colorcone", colorcone()))
    col = "Prefabs/Collectable Items/"
    out.append((col + "breakable", breakable()))
    for i in range(1, 7):
        out.append((col + "rocket_%d" % i, rocket(i)))
    for i in range(1, 7):
        out.append((col + "toymine_%d" % i, toymine(i)))
    for i in range(1, 7):
        out.append((col + "lego_box_%d" % i, lego_box(i)))
    for i in range(1, 21):
        out.append((col + "toy_%d" % i, toy(i)))
    out.append((col + "toy_box", toy_box()))
    for i in (1, 2, 3):
        out.append((col + "waffle_%d" % i, waffle(i)))
    out.append((col + "Locked", locked()))
    out.append((col + "rocket_generic", rocket_generic()))
    out.append((col + "lego_box_generic", lego_box_generic()))
    out.append((col + "column_row_breaker", generic_piece("colrow")))
    out.append((col + "generic_bomb", generic_piece("bomb")))
    out.append((col + "generic_cross", generic_piece("cross")))
    tl = "Prefabs/Play/TileLayer/"
    out.append((tl + "LightTile", tile(LIGHT_TILE, "#bfe8ff")))
    out.append((tl + "DarkTile", tile(DARK_TILE, "#9fd8ff")))
    out.append((tl + "NoneTile", empty()))
    out.append(("Prefabs/Play/Mask", empty()))
    out.append(("Prefabs/Play/Background", background()))
    for side in ("top", "bottom", "left", "right"):
        for a in END_KINDS:
            for b in END_KINDS:
                out.append((tl + BORDER_DIRS[side] + "/" + border_name(side, a, b), border_doc(side, a, b)))
    return out


def marker_none():
    doc = Doc(96, 96)
    doc.add(rect(0, 0, 96, 96, "#3a3d42"))
    doc.add(rect(3, 3, 90, 90, "none", stroke="#6a6e76", stroke_width="3"))
    doc.add(path("M14,14 L82,82 M82,14 L14,82", stroke="#9aa0a8", stroke_width="7", stroke_linecap="round"))
    return doc


def marker_pass_through():
    doc = Doc(96, 96)
    doc.add(rect(0, 0, 96, 96, "#4a6478"))
    d = ""
    for k in range(-96, 96, 16):
        x1, y1 = max(0, k), max(0, -k)
        x2, y2 = min(96, 96 + k), min(96, 96 - k)
        d += "M%d,%d L%d,%d" % (x1, y1, x2, y2)
    doc.add(path(d, stroke="#6f8ca2", stroke_width="5"))
    doc.add(rect(3, 3, 90, 90, "none", stroke="#a8c4d8", stroke_width="3"))
    pts = [(38, 12), (58, 12), (58, 48), (74, 48), (48, 84), (22, 48), (38, 48)]
    doc.add(poly(pts, "#ffffff", stroke=MARK_OUT, stroke_width="4", stroke_linejoin="round"))
    return doc


def marker_random():
    doc = generic_piece()
    question(doc)
    return doc


def with_question(doc):
    question(doc, 48, 46, 0.82)
    return doc


def tiled_docs():
    """(png name, Doc) for the Tiled editor images."""
    out = [("none_tile", marker_none()), ("pass_through_tile", marker_pass_through()),
           ("light_tile", tile(LIGHT_TILE, "#bfe8ff")), ("dark_tile", tile(DARK_TILE, "#9fd8ff"))]
    for i in (1, 2, 3):
        out.append(("waffle_%d" % i, waffle(i)))
    out += [("Lock", locked()), ("random_item", marker_random()), ("colorcone", colorcone()),
            ("breakable", breakable()), ("generic_CollectableToy", with_question(rocket_generic())),
            ("generic_lego_box", with_question(lego_box_generic()))]
    for i in range(1, 7):
        out.append(("toymine_%d" % i, toymine(i)))
    for i, c in enumerate(COLOURS, 1):
        out.append(("%sbox" % c, piece(i)))
        for kind in ("column", "row", "bomb", "cross"):
            out.append(("%s_%s" % (c, kind), piece(i, kind)))
        out.append(("%s_CollectableToy" % c, rocket(i)))
        out.append(("%s_lego_box" % c, lego_box(i)))
    for i in range(1, 21):
        out.append(("collectible_%d" % i, toy(i)))
    return out


def rsvg(svg_text, png, w=None, h=None):
    cmd = ["rsvg-convert", "-f", "png", "-o", png]
    if w:
        cmd += ["-w", str(w), "-h", str(h)]
    subprocess.run(cmd, input=svg_text.encode(), check=True)


def write_svgs():
    n = 0
    for res, doc in all_docs():
        fn = os.path.join(ART, res + ".svg")
        os.makedirs(os.path.dirname(fn), exist_ok=True)
        with open(fn, "w", encoding="utf-8", newline="\n") as fh:
            fh.write(doc.render())
        n += 1
    print("wrote %d SVG files under %s" % (n, os.path.relpath(ART, ROOT)))


def write_tiled():
    os.makedirs(TILED, exist_ok=True)
    docs = tiled_docs()
    for name, doc in docs:
        rsvg(doc.render(), os.path.join(TILED, name + ".png"), 64, 64)
    print("wrote %d PNG files under %s" % (len(docs), os.path.relpath(TILED, ROOT)))


# ---------------------------------------------------------------------------
# Checks: border composition and contact sheet
# ---------------------------------------------------------------------------

def _inner_svg(text, prefix):
    body = re.sub(r"^<svg[^>]*>", "", text.strip())
    body = re.sub(r"</svg>$", "", body)
    body = re.sub(r'id="([^"]+)"', lambda mm: 'id="%s%s"' % (prefix, mm.group(1)), body)
    return re.sub(r"url\(#([^)]+)\)", lambda mm: "url(#%s%s)" % (prefix, mm.group(1)), body)


def _read_art(res):
    with open(os.path.join(ART, res + ".svg"), encoding="utf-8") as fh:
        return fh.read()


TEST_BOARDS = [
    ["##########",
     "##########",
     "##......##",
     "###.#####.",
     "#.#.#..#..",
     "###.#..#.#",
     "##########",
     "#####....."],
    ["#.........",
     "##........",
     "###.......",
     "####......",
     "#####.##..",
     ".....#.#..",
     "......#...",
     ".........."],
    ["...#....##",
     "..###...##",
     ".#####....",
     "..###..#..",
     "...#..#.#.",
     "#......#..",
     "##....#...",
     "###......#"],
]


def compose_board(board, with_pieces=True, extra=None, background=None):
    """One SVG of a board drawn as the engine does: tiles, borders, pieces,
    each picture centred on its object at 100 px per world unit."""
    P = 0.96
    rows, cols = len(board), len(board[0])
    margin = 0.7
    W, H = cols * P + 2 * margin, rows * P + 2 * margin
    parts = []
    cnt = [0]

    def put(res, cx, cy, text=None):
        text = text or _read_art(res)
        mm = re.search(r'viewBox="0 0 ([\d.]+) ([\d.]+)"', text)
        vw, vh = float(mm.group(1)), float(mm.group(2))
        cnt[0] += 1
        parts.append('<svg x="%s" y="%s" width="%s" height="%s" viewBox="0 0 %s %s">%s</svg>' % (
            f(cx * 100 - vw / 2), f(cy * 100 - vh / 2), f(vw), f(vh), f(vw), f(vh),
            _inner_svg(text, "p%d_" % cnt[0])))

    def play(r, c):
        return 0 <= r < rows and 0 <= c < cols and board[r][c] == "#"

    def centre(r, c):
        return margin + c * P + P / 2, margin + r * P + P / 2

    tl = "Prefabs/Play/TileLayer/"
    parts.append(rect(0, 0, W * 100, H * 100, "#0d3050"))
    if background:
        put(background, W / 2, H / 2)
    for r in range(rows):
        for c in range(cols):
            if play(r, c):
                put(tl + ("LightTile" if (r + c) % 2 == 0 else "DarkTile"), *centre(r, c))
    for r in range(rows):
        for c in range(cols):
            if not play(r, c):
                continue
            cx, cy = centre(r, c)
            # (side, neighbour beyond, diag/along at end a, at end b, offset)
            sides = [("top", (r - 1, c), ((r - 1, c - 1), (r, c - 1)), ((r - 1, c + 1), (r, c + 1)), (0, -0.55)),
                     ("bottom", (r + 1, c), ((r + 1, c - 1), (r, c - 1)), ((r + 1, c + 1), (r, c + 1)), (0, 0.55)),
                     ("left", (r, c - 1), ((r - 1, c - 1), (r - 1, c)), ((r + 1, c - 1), (r + 1, c)), (-0.55, 0)),
                     ("right", (r, c + 1), ((r - 1, c + 1), (r - 1, c)), ((r + 1, c + 1), (r + 1, c)), (0.55, 0))]
            for side, nb, ea, eb, (dx, dy) in sides:
                if play(*nb):
                    continue

                def kind(e):
                    diag, along = e
                    if play(*diag):
                        return "bevel"
                    if play(*along):
                        return "straight"
                    return "corner"
                name = border_name(side, kind(ea), kind(eb))
                put(tl + BORDER_DIRS[side] + "/" + name, cx + dx, cy + dy)
    extra = extra or {}
    for (r, c), layers in sorted(extra.items()):
        for res in layers:
            if res.startswith("Prefabs/Collectable Items/waffle"):
                put(res, *centre(r, c))
    if with_pieces:
        names = ["bluebox", "greenbox", "orangebox", "purplebox", "redbox", "yellowbox"]
        k = 0
        for r in range(rows):
            for c in range(cols):
                if play(r, c):
                    k += 1
                    layers = [x for x in extra.get((r, c), []) if "waffle" not in x]
                    if layers:
                        for res in layers:
                            put(res, *centre(r, c))
                    else:
                        put("Prefabs/items/" + names[(r * 7 + c * 3 + k) % 6], *centre(r, c))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            % (W * 100, H * 100, W * 100, H * 100) + "".join(parts) + "</svg>\n")


def border_test(out_png):
    tmp = tempfile.mkdtemp(prefix="coral_border_")
    pngs = []
    for i, b in enumerate(TEST_BOARDS):
        for wp in (False, True):
            p = os.path.join(tmp, "board%d_%d.png" % (i, wp))
            rsvg(compose_board(b, wp), p)
            pngs.append(p)
    subprocess.run(["montage"] + pngs + ["-tile", "2x", "-geometry", "+8+8", "-background", "#202020", out_png],
                   check=True)
    print("border test written to", out_png)


def scene(out_png):
    """A sample play field: every kind of item on a board, at 60 px per cell."""
    board = ["..######..",
             ".########.",
             "##########",
             "####..####",
             "####..####",
             "##########",
             ".########.",
             "..######.."]
    it, ci = "Prefabs/items/", "Prefabs/Collectable Items/"
    ex = {}
    kinds = ["column", "row", "bomb", "cross"]
    for i, c in enumerate(COLOURS):
        ex[(1 + i % 2, 1 + i + (1 if i > 3 else 0))] = [it + "%s_%s" % (c, kinds[i % 4])]
        ex[(5, 1 + i)] = [ci + "lego_box_%d" % (i + 1)]
        ex[(6, 2 + i)] = [ci + "rocket_%d" % (i + 1)]
    ex[(0, 2)] = [it + "colorcone"]
    ex[(0, 3)] = [ci + "breakable"]
    for k in range(1, 4):
        ex[(3, k - 1)] = [ci + "waffle_%d" % k]
        ex[(4, k - 1)] = [ci + "waffle_%d" % k, it + "redbox"]
    ex[(3, 6)] = [it + "greenbox", ci + "Locked"]
    ex[(3, 7)] = [ci + "toy_%d" % 2]
    ex[(4, 6)] = [ci + "toymine_3"]
    ex[(4, 7)] = [ci + "toymine_6"]
    ex[(7, 3)] = [ci + "toy_7"]
    ex[(2, 8)] = [ci + "toy_5"]
    text = compose_board(board, True, ex)
    mm = re.search(r'width="(\d+)" height="(\d+)"', text)
    w, h = int(mm.group(1)), int(mm.group(2))
    rsvg(text, out_png, int(w * 0.625), int(h * 0.625))
    print("scene written to", out_png)


def sheet(out_png):
    tmp = tempfile.mkdtemp(prefix="coral_sheet_")
    files = []
    for res, doc in all_docs():
        if res.endswith("Background"):
            continue
        p = os.path.join(tmp, "%03d.png" % len(files))
        text = doc.render()
        mm = re.search(r'viewBox="0 0 ([\d.]+) ([\d.]+)"', text)
        vw, vh = float(mm.group(1)), float(mm.group(2))
        k = 96.0 / max(vw, vh)
        rsvg(text, p, max(1, int(vw * k)), max(1, int(vh * k)))
        files.append((p, res.split("/")[-1]))
    args = ["montage"]
    for p, label in files:
        args += ["-label", label, p]
    args += ["-tile", "12x", "-geometry", "96x96+4+4", "-background", "#2a5a7a", "-pointsize", "9", out_png]
    subprocess.run(args, check=True)
    print("sheet written to", out_png)


def main(argv):
    if "--border-test" in argv:
        border_test(argv[argv.index("--border-test") + 1])
        return
    if "--scene" in argv:
        scene(argv[argv.index("--scene") + 1])
        return
    if "--sheet" in argv:
        sheet(argv[argv.index("--sheet") + 1])
        return
    write_svgs()
    if "--svg-only" not in argv:
        write_tiled()


if __name__ == "__main__":
    main(sys.argv[1:])
