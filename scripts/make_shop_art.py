#!/usr/bin/env python3
"""Draws the coin shop's product pictures: six packs (a chest that grows richer) and six coin
piles (more coins each step), into assets/art/UI/Shop/."""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "art", "UI", "Shop")

def coin(x, y, r=34):
    return (f'<g transform="translate({x},{y})">'
            f'<ellipse cx="0" cy="6" rx="{r}" ry="{r*0.9:.1f}" fill="#B8650A"/>'
            f'<ellipse cx="0" cy="0" rx="{r}" ry="{r*0.9:.1f}" fill="#FFC42E" stroke="#E08A00" stroke-width="4"/>'
            f'<ellipse cx="0" cy="0" rx="{r*0.62:.1f}" ry="{r*0.55:.1f}" fill="none" stroke="#FFE48A" stroke-width="5"/>'
            f'<path d="M{-r*0.35:.1f},{-r*0.3:.1f} q{r*0.2:.1f},-{r*0.2:.1f} {r*0.4:.1f},0" stroke="#FFF6CC" stroke-width="5" fill="none" stroke-linecap="round"/>'
            '</g>')

def pile(n, w, h):
    # Coins stacked in rows from the bottom, centred.
    parts, placed, row = [], 0, 0
    per_row = [4, 4, 3, 2, 1]
    while placed < n and row < len(per_row):
        k = min(per_row[row], n - placed)
        for i in range(k):
            x = w / 2 + (i - (k - 1) / 2) * 40
            parts.append(coin(x, h - 48 - row * 36))
        placed += k
        row += 1
    return "".join(parts)

def chest(level):
    w = h = 320
    body = ["#8A4B1E", "#7A3A8C", "#1E6E8C", "#2E7D32", "#B03A2E", "#C28A0A"][level]
    gems = ["#FF5C8A", "#5CD6FF", "#8BFF5C", "#FFD45C", "#C45CFF"]
    glow = 0.25 + level * 0.12
    g = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">',
         f'<defs><radialGradient id="g" cx="50%" cy="45%" r="55%"><stop offset="0" stop-color="#FFF3B0" stop-opacity="{glow:.2f}"/>'
         '<stop offset="1" stop-color="#FFF3B0" stop-opacity="0"/></radialGradient></defs>',
         f'<circle cx="160" cy="150" r="155" fill="url(#g)"/>']
    # Coins spilling over the top grow with the pack.
    for i in range(3 + level * 2):
        x = 70 + (i * 53) % 180
        y = 120 - (i % 3) * 22 - level * 4
        g.append(coin(x, y, 26))
    g.append(f'<rect x="40" y="140" width="240" height="140" rx="22" fill="{body}" stroke="#3A1E08" stroke-width="8"/>')
    g.append('<rect x="40" y="140" width="240" height="36" rx="12" fill="#000000" fill-opacity="0.18"/>')
    g.append('<rect x="140" y="140" width="40" height="140" fill="#F2C94C" stroke="#8A5A00" stroke-width="5"/>')
    g.append('<rect x="128" y="180" width="64" height="54" rx="10" fill="#FFD54A" stroke="#8A5A00" stroke-width="5"/>')
    g.append('<circle cx="160" cy="202" r="9" fill="#5A3A00"/>')
    for i in range(min(level + 1, 5)):
        g.append(f'<circle cx="{72 + i * 44}" cy="252" r="11" fill="{gems[i]}" stroke="#FFFFFF" stroke-width="3"/>')
    g.append('</svg>')
    return "\n".join(g)

def coins(level):
    w, h = 200, 180
    n = [2, 4, 6, 8, 11, 14][level]
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<ellipse cx="100" cy="{h-18}" rx="90" ry="14" fill="#000000" fill-opacity="0.15"/>'
            + pile(n, w, h) + '</svg>')

def main():
    os.makedirs(OUT, exist_ok=True)
    for i in range(6):
        with open(os.path.join(OUT, f"Pack{i+1}.svg"), "w") as f:
            f.write(chest(i) + "\n")
        with open(os.path.join(OUT, f"Coins{i+1}.svg"), "w") as f:
            f.write(coins(i) + "\n")

if __name__ == "__main__":
    main()
