// Draws the home-screen icons from the game's own piece art (four pieces on the sea blue of
// the loading screen) in headless Chromium, and writes them beside this file. Run again when
// the art changes: `node web/icons/make.mjs` (needs web/node_modules: scripts/setup).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch } from '../test/phone.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const items = join(here, '..', '..', 'assets', 'art', 'Prefabs', 'items');
const art = (name) => 'data:image/svg+xml;base64,' + readFileSync(join(items, name)).toString('base64');
const PIECES = ['redbox.svg', 'bluebox.svg', 'yellowbox.svg', 'greenbox.svg'].map(art);

// size: picture side; inset: the share of it the pieces keep clear of the edge (a maskable
// icon is cut to a circle by some launchers); round: a rounded square rather than full bleed.
const ICONS = [
  { file: 'icon-192.png', size: 192, inset: 0.16, round: true },
  { file: 'icon-512.png', size: 512, inset: 0.16, round: true },
  { file: 'maskable-512.png', size: 512, inset: 0.25, round: false },
  { file: 'apple-touch-icon.png', size: 180, inset: 0.16, round: false },
];

const browser = await launch();
try {
  const page = await browser.newPage();
  for (const icon of ICONS) {
    const { size, inset } = icon;
    const cell = (size * (1 - 2 * inset)) / 2;
    const imgs = PIECES.map((src, i) =>
      `<img src="${src}" style="position:absolute;left:${size * inset + (i % 2) * cell}px;` +
      `top:${size * inset + Math.floor(i / 2) * cell}px;width:${cell}px;height:${cell}px">`).join('');
    await page.setViewportSize({ width: size, height: size });
    await page.setContent(`<html><body style="margin:0;background:transparent">
      <div style="position:relative;width:${size}px;height:${size}px;overflow:hidden;
        border-radius:${icon.round ? size * 0.22 : 0}px;
        background:radial-gradient(circle at 50% 40%, #1b7bb0, #06243a 80%)">${imgs}</div></body></html>`);
    await page.waitForFunction(() => [...document.images].every((i) => i.complete));
    await page.screenshot({ path: join(here, icon.file), omitBackground: true });
  }
} finally {
  await browser.close();
}
