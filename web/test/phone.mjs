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

// Whether a WebAssembly module holds a tail call (return_call or return_call_indirect): the
// code of every function is walked instruction by instruction, so a 0x12 among the
// immediates or the data does not count. An instruction it does not know is an error, never
// a guess. Self-contained: it also runs in the page (withoutTailCalls).
export function holdsTailCall(bytes) {
  const b = ArrayBuffer.isView(bytes) ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
                                      : new Uint8Array(bytes);
  let p = 8;
  const leb = () => { let r = 0, s = 1, x; do { x = b[p++]; r += (x & 0x7f) * s; s *= 128; } while (x & 0x80); return r; };
  const skip = (n) => { for (let i = 0; i < n; ++i) leb(); };
  const LEB1 = [0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x09, 0x0c, 0x0d, 0x10, 0x18, 0x20, 0x21, 0x22, 0x23, 0x24,
                0x25, 0x26, 0x3f, 0x40, 0x41, 0x42, 0xd0, 0xd2];  // blocktypes, indices, constants
  const BULK = [0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 1];  // 0xfc n: its immediates
  while (p < b.length) {
    const id = b[p++], size = leb(), end = p + size;
    if (id === 10) {
      for (let f = leb(); f > 0; --f) {
        const body = leb(), bodyEnd = p + body;
        for (let groups = leb(); groups > 0; --groups) skip(2);
        while (p < bodyEnd) {
          const op = b[p++];
          if (op === 0x12 || op === 0x13) return true;
          if (LEB1.includes(op)) skip(1);
          else if (op === 0x11 || (op >= 0x28 && op <= 0x3e)) skip(2);  // call_indirect, memarg
          else if (op === 0x0e) skip(leb() + 1);                           // br_table
          else if (op === 0x1c) skip(leb());                               // select t*
          else if (op === 0x43) p += 4;
          else if (op === 0x44) p += 8;
          else if (op === 0xfc) { const n = leb(); if (n >= BULK.length) throw new Error(`0xfc ${n} at ${p}`); skip(BULK[n]); }
          else if (!(op <= 0x01 || op === 0x05 || op === 0x0b || op === 0x0f || op === 0x19 || op === 0x1a ||
                     op === 0x1b || op === 0xd1 || (op >= 0x45 && op <= 0xc4)))
            throw new Error(`instruction 0x${op.toString(16)} at ${p - 1} not known`);
        }
      }
    }
    p = end;
  }
  return false;
}

// The page's browser as one without WebAssembly tail calls (Safari before 18.2, Chrome
// before 112, Firefox before 121): it refuses to validate or compile a module that holds
// one, as those do. Chromium has no switch of its own for that any more.
export async function withoutTailCalls(context) {
  await context.addInitScript({ content: `(() => {
    const holdsTailCall = ${holdsTailCall.toString()};
    const W = WebAssembly, { validate, compile, instantiate, Module } = W;
    const refused = () => new W.CompileError('invalid opcode 0x12: return_call is not enabled');
    const bytesOf = async (answer) => (await answer).arrayBuffer();
    W.validate = (bytes) => !holdsTailCall(bytes) && validate(bytes);
    W.compile = async (bytes) => { if (holdsTailCall(bytes)) throw refused(); return compile(bytes); };
    W.instantiate = async (what, imports) => {
      if (!(what instanceof Module) && holdsTailCall(what)) throw refused();
      return instantiate(what, imports);
    };
    W.compileStreaming = async (answer) => W.compile(await bytesOf(answer));
    W.instantiateStreaming = async (answer, imports) => W.instantiate(await bytesOf(answer), imports);
    W.Module = new Proxy(Module, { construct(M, [bytes]) { if (holdsTailCall(bytes)) throw refused(); return new M(bytes); } });
  })();` });
}
