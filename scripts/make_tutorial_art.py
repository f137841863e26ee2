#!/usr/bin/env python3
"""Draws the tutorial's screen art into assets/art/UI/: the bobbing arrow, the glowing frame
round what a step points at, and Pip, the little octopus who explains each step."""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "art", "UI")


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}"><defs>{defs}</defs>{body}</svg>\n')


def arrow():
    # Points down; its tip is at the bottom centre (70, 166).
    d = "M44,8 L96,8 Q104,8 104,16 L104,82 L132,82 Q140,82 134,90 L76,162 Q70,170 64,162 L6,90 Q0,82 8,82 L36,82 L36,16 Q36,8 44,8 Z"
    defs = ('<linearGradient id="a" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#fff27a"/><stop offset="0.55" stop-color="#ffc21f"/>'
            '<stop offset="1" stop-color="#ff8a00"/></linearGradient>')
    body = (f'<path d="{d}" fill="#02121f" opacity="0.35" transform="translate(0,6)"/>'
            f'<path d="{d}" fill="#7a3a0a" stroke="#7a3a0a" stroke-width="10" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="url(#a)" stroke="#ffffff" stroke-width="5" stroke-linejoin="round"/>'
            '<path d="M48,20 L62,20 L62,88 L48,88 Z" fill="#ffffff" opacity="0.45"/>')
    return svg(140, 176, body, defs)


def frame():
    # 9-sliced, border 40 on every side: a bright rounded ring with a soft glow outside.
    body = ('<rect x="6" y="6" width="108" height="108" rx="30" fill="none" stroke="#ffe98a" '
            'stroke-width="12" opacity="0.35"/>'
            '<rect x="12" y="12" width="96" height="96" rx="24" fill="none" stroke="#ffffff" '
            'stroke-width="6"/>'
            '<rect x="17" y="17" width="86" height="86" rx="19" fill="none" stroke="#ffc21f" '
            'stroke-width="3"/>')
    return svg(120, 120, body)


def guide():
    defs = ('<radialGradient id="b" cx="0.4" cy="0.32" r="0.75">'
            '<stop offset="0" stop-color="#ffb3c7"/><stop offset="0.6" stop-color="#ff6f9a"/>'
            '<stop offset="1" stop-color="#d63a6e"/></radialGradient>')
    legs = ""
    for k, x in enumerate([52, 86, 120, 154, 188]):
        bend = 14 if k % 2 else -14
        legs += (f'<path d="M{x},170 Q{x + bend},214 {x - bend},240" fill="none" stroke="#7a1f3d" '
                 f'stroke-width="34" stroke-linecap="round"/>'
                 f'<path d="M{x},170 Q{x + bend},214 {x - bend},240" fill="none" stroke="url(#b)" '
                 f'stroke-width="24" stroke-linecap="round"/>')
    eye = lambda cx: (f'<ellipse cx="{cx}" cy="118" rx="24" ry="28" fill="#ffffff" stroke="#7a1f3d" stroke-width="5"/>'
                      f'<circle cx="{cx + 4}" cy="124" r="13" fill="#10263f"/>'
                      f'<circle cx="{cx + 9}" cy="117" r="5" fill="#ffffff"/>')
    body = ('<ellipse cx="120" cy="250" rx="96" ry="10" fill="#02121f" opacity="0.25"/>' + legs +
            '<ellipse cx="120" cy="112" rx="100" ry="92" fill="#7a1f3d"/>'
            '<ellipse cx="120" cy="108" rx="94" ry="86" fill="url(#b)"/>'
            '<ellipse cx="92" cy="56" rx="34" ry="18" fill="#ffffff" opacity="0.45"/>'
            + eye(86) + eye(154) +
            '<ellipse cx="60" cy="152" rx="14" ry="9" fill="#ff3f6c" opacity="0.55"/>'
            '<ellipse cx="180" cy="152" rx="14" ry="9" fill="#ff3f6c" opacity="0.55"/>'
            '<path d="M102,156 Q120,174 138,156" fill="none" stroke="#7a1f3d" stroke-width="7" stroke-linecap="round"/>'
            '<circle cx="190" cy="40" r="12" fill="#bff4ff" stroke="#ffffff" stroke-width="3" opacity="0.8"/>'
            '<circle cx="212" cy="14" r="7" fill="#bff4ff" stroke="#ffffff" stroke-width="2" opacity="0.7"/>')
    return svg(240, 260, body, defs)


for name, text in [("HelpArrow", arrow()), ("HelpFrame", frame()), ("HelpGuide", guide())]:
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)
