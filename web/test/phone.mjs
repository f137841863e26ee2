// Driving the browser build in headless Chromium as a phone: the page, its game state (the
// same `dump` the scripted sessions print) and touches at the places the game reports.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

import { chromium } from 'playwright-core';

// The phone: about the size of a current one in CSS pixels, at its real pixel density.
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };

// Chromium from the CORAL_CHROMIUM setting, else the first chromium on PATH.
export function findChromium() {
  if (process.env.CORAL_CHROMIUM) return process.env.CORAL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch { /* next */ }
    }
  throw new Error('no chromium found on PATH (scripts/setup installs it; CORAL_CHROMIUM names another)');
}

// A closed network: no background connections, no first-run pages.
const ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'];

export async function launch() {
  return chromium.launch({ executablePath: findChromium(), args: ARGS });
}

const phoneOptions = (phone) => ({
  viewport: { width: phone.width, height: phone.height },
  deviceScaleFactor: phone.deviceScaleFactor,
  isMobile: true,
  hasTouch: true,
});

export async function phoneContext(browser, phone = PHONE, more = {}) {
  return browser.newContext({ ...phoneOptions(phone), ...more });
}

// A browser with a profile of its own in dir, as a person's is (a context of launch() is
// private browsing, where nothing can be installed).
export async function profileContext(dir, phone = PHONE) {
  return chromium.launchPersistentContext(dir, { executablePath: findChromium(), args: ARGS, ...phoneOptions(phone) });
}

// The bytes a server has sent since the last reset(), headers and all, as they went over the
// wire: what a phone's data plan pays for.
export function countSent(server) {
  const sockets = new Set();
  const at = new Map();  // socket -> bytes written when counting started
  server.on('connection', (s) => { sockets.add(s); at.set(s, 0); s.on('close', () => sockets.delete(s)); });
  let closed = 0;  // bytes of sockets gone since the reset
  server.on('connection', (s) => s.on('close', () => { closed += s.bytesWritten - at.get(s); }));
  return {
    reset() { closed = 0; for (const s of sockets) at.set(s, s.bytesWritten); },
    bytes() { let n = closed; for (const s of sockets) n += s.bytesWritten - at.get(s); return n; },
  };
}

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Polls fn (async) until it returns something truthy; that value, or an error naming `what`.
export async function until(what, fn, { timeout = 30000, every = 100 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await fn();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(every);
  }
}

export class Game {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
  }

  async open(url) {
    await this.page.goto(url);
    await this.firstFrame();
  }

  // What the page is doing: checking, waiting, loading, playing, unsupported or failed.
  state() { return this.page.evaluate(() => window.coralPageState); }

  // The player's files as the game sees them in its data folder: name -> size.
  files() {
    return this.page.evaluate(() => {
      const dir = '/data/coral-rush/CoralRush';
      const out = {};
      for (const name of FS.readdir(dir))
        if (name !== '.' && name !== '..' && FS.isFile(FS.stat(dir + '/' + name).mode))
          out[name] = FS.stat(dir + '/' + name).size;
      return out;
    });
  }

  async firstFrame() {
    await this.page.waitForFunction(() => window.coralFirstFrameMs !== undefined, null, { timeout: 60000 });
    return this.page.evaluate(() => window.coralFirstFrameMs);
  }

  dump() { return this.page.evaluate(() => window.coralDump()); }

  // The canvas in real pixels and in CSS pixels, and the game's band in it.
  async geometry() {
    const [canvas, dump] = await Promise.all([
      this.page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
                 left: r.left, top: r.top };
      }),
      this.dump(),
    ]);
    const root = dump.ui.find((e) => e.path === 'Canvas');
    const gameWidth = root ? root.rect[2] : canvas.width;
    return { ...canvas, gameWidth, gameLeft: (canvas.width - gameWidth) / 2,
             ratio: canvas.width / canvas.cssWidth };
  }

  // A touch at the game's screen pixel (x, y).
  async touchAt(x, y) {
    const g = await this.geometry();
    await this.page.touchscreen.tap(g.left + (x + g.gameLeft) / g.ratio, g.top + y / g.ratio);
  }

  // The first shown, interactable element the test accepts, or null.
  static find(dump, test) {
    return dump.ui.find((e) => e.visible && e.interactable && test(e)) || null;
  }

  // Waits for an element and touches its centre; returns it.
  async touch(what, test, opts) {
    const e = await until(what, async () => {
      const d = await this.dump();
      const hit = Game.find(d, test);
      if (!hit) return null;
      const [x, y, w, h] = hit.rect;
      const g = await this.geometry();
      // on screen, not scrolled away
      return x >= 0 && y >= 0 && x + w <= g.gameWidth && y + h <= g.height ? hit : null;
    }, opts);
    const [x, y, w, h] = e.rect;
    await this.touchAt(x + w / 2, y + h / 2);
    return e;
  }

  async touchCell(row, col) {
    const at = await this.page.evaluate(([r, c]) => window.coralCellPoint(r, c), [row, col]);
    if (!at) throw new Error(`no board cell ${row},${col}`);
    await this.touchAt(at[0], at[1]);
  }
}

export const clicks = (op) => (e) => (e.onClick || []).some((c) => c === op || c.startsWith(op + '('));
export const pathEnds = (suffix) => (e) => e.path === suffix || e.path.endsWith('/' + suffix);

// The groups of two or more same-kind pieces touching side by side, biggest first.
export function groups(items) {
  const rows = items.length, cols = rows ? items[0].length : 0;
  const seen = items.map((r) => r.map(() => false));
  const out = [];
  for (let r = 0; r < rows; ++r)
    for (let c = 0; c < cols; ++c) {
      if (seen[r][c] || !items[r][c]) continue;
      const kind = items[r][c], cells = [], stack = [[r, c]];
      seen[r][c] = true;
      while (stack.length) {
        const [y, x] = stack.pop();
        cells.push([y, x]);
        for (const [dy, dx] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
          const ny = y + dy, nx = x + dx;
          if (ny < 0 || nx < 0 || ny >= rows || nx >= cols || seen[ny][nx] || items[ny][nx] !== kind) continue;
          seen[ny][nx] = true;
          stack.push([ny, nx]);
        }
      }
      if (cells.length >= 2) out.push({ kind, cells });
    }
  return out.sort((a, b) => b.cells.length - a.cells.length);
}
