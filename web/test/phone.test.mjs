// The browser build played as a person plays it on a phone: headless Chromium in a phone
// profile (390 x 844 CSS pixels, pixel ratio 3, touch), every input a touch on the page.
// Reads the game through the same `dump` the scripted sessions print.
//
//   node --test web/test/phone.test.mjs     (make test-web; needs make web first)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serve } from '../serve.mjs';
import { Game, PHONE, clicks, countSent, groups, holdsTailCall, launch, pathEnds, phoneContext, profileContext, sleep, until,
         withoutTailCalls } from './phone.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ROOT = join(here, '..', '..');
const BUILD = resolve(process.env.CORAL_WEB_BUILD || join(ROOT, 'build-web'));
const SITE = join(BUILD, 'site');  // what the server hands out
// The native simulator, to compare the browser's game with (make test builds it first).
const SIM = resolve(process.env.CORAL_SIM || join(ROOT, 'build', 'coral-sim'));

let server, sent, browser, context, game, base;

async function startServer(port = 0) {
  server = await serve(SITE, { port });
  sent = countSent(server);
  base = `http://127.0.0.1:${server.address().port}/`;
}
function stopServer() {
  server.closeAllConnections();
  return new Promise((ok) => server.close(ok));
}

before(async () => {
  await startServer();
  browser = await launch();
  context = await phoneContext(browser);
  game = new Game(await context.newPage());
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Every request a page makes, by path.
function requests(page) {
  const paths = [];
  page.on('request', (r) => paths.push(new URL(r.url()).pathname));
  return paths;
}
const isGameFile = (path) => /\/coral-rush(-start|-rest)?\.[0-9a-f]+\.(js|wasm|data)$/.test(path);

// From the map: a first visit shows the map's menu layer over it; its play button, then level 1,
// open level 1's popup.
async function openLevelOne(game) {
  const level1 = (e) => pathEnds('Level 1')(e) && clicks('UILevel.LevelClick')(e);
  await until('the level popup', async () => {
    const d = await game.dump();
    if (d.popups.includes('LevelPopup(Clone)')) return true;
    if (Game.find(d, clicks('MenuController.playButton')))
      await game.touch('the menu play button', clicks('MenuController.playButton'), { timeout: 1000 });
    else if (Game.find(d, level1)) await game.touch('level 1 on the map', level1, { timeout: 1000 }).catch(() => null);
    await sleep(700);  // the touch lands, the popup opens
    return false;
  });
}

const END_POPUPS = ['WinPopup(Clone)', 'LosePopup(Clone)'];
// A tutorial over the first levels may hold the board until the player skips it.
const isTutorialSkip = (e) =>
  !END_POPUPS.some((p) => e.path.includes(p)) && (/^skip$/i.test(e.text || '') || /(^|\/)Skip$/.test(e.path));

test('Page.Phone', async (t) => {
  await t.test('the start screen fills the phone screen at its pixel density, with a quiet console', async () => {
    const console = [];
    game.page.on('console', (m) => console.push(`${m.type()}: ${m.text()}`));
    // Reading pixels back from the GPU stalls it: neither the game nor SDL may.
    await game.page.addInitScript(() => {
      window.coralReadPixels = 0;
      for (const gl of [WebGLRenderingContext, WebGL2RenderingContext]) {
        const read = gl.prototype.readPixels;
        gl.prototype.readPixels = function (...a) { ++window.coralReadPixels; return read.apply(this, a); };
      }
    });
    await game.open(base);
    const d = await until('the start screen', async () => {
      const d = await game.dump();
      return d.scene === 'Start' && Game.find(d, clicks('MenuScene.PlayButtonClick')) ? d : null;
    });
    const g = await game.geometry();
    assert.equal(g.width, PHONE.width * PHONE.deviceScaleFactor, 'canvas pixels across');
    assert.equal(g.height, PHONE.height * PHONE.deviceScaleFactor, 'canvas pixels down');
    assert.deepEqual([g.cssWidth, g.cssHeight], [PHONE.width, PHONE.height], 'canvas covers the viewport');
    assert.equal(g.gameWidth, g.width, 'a portrait phone has no bars');
    assert.equal(d.progress.openedLevel, 1, 'a new player');
    // The loading screen fades out over the first frames: the picture is of the game alone.
    await until('the loading screen gone', () =>
      game.page.evaluate(() => getComputedStyle(document.getElementById('loading')).opacity === '0'));
    await game.page.screenshot({ path: join(BUILD, 'phone-start.png') });
    assert.deepEqual(game.errors, []);
    // The game's own lines are plain log lines; nothing the page or the game does is a
    // warning. Chromium's own are let be: SDL's sound plays through a ScriptProcessorNode, and
    // headless Chromium drawing without a GPU copies frames back itself to composite them.
    await sleep(1000);
    assert.equal(await game.page.evaluate(() => window.coralReadPixels), 0, 'pixels read back');
    const chromiums = /ScriptProcessorNode|GL Driver Message .*GPU stall due to ReadPixels/;
    assert.deepEqual(console.filter((l) => /^(warning|error)/.test(l) && !chromiums.test(l)), []);
    // At rest the game steps its frames but draws none of them again: the last one stays up.
    const before = await game.page.evaluate(() => window.coralFrameStats());
    await sleep(2000);
    const later = await game.page.evaluate(() => window.coralFrameStats());
    const stepped = later.frames - before.frames, presented = later.presentedFrames - before.presentedFrames;
    assert.ok(stepped >= 60, `frames stepped in 2 s: ${stepped}`);
    assert.ok(presented * 10 <= stepped, `frames presented at rest: ${presented} of ${stepped}`);
  });

  await t.test('turned sideways the game stands in a portrait band, and fills the screen again', async () => {
    const { page } = game;
    const px = PHONE.deviceScaleFactor;
    await page.setViewportSize({ width: PHONE.height, height: PHONE.width });
    const wide = await until('the landscape layout', async () => {
      const g = await game.geometry();
      return g.width === PHONE.height * px && g.gameWidth < g.width ? g : null;
    });
    assert.equal(wide.height, PHONE.width * px);
    assert.equal(wide.gameWidth, Math.floor(wide.height * 0.75), 'the widest portrait band');
    await page.setViewportSize({ width: PHONE.width, height: PHONE.height });
    await until('the portrait layout again', async () => {
      const g = await game.geometry();
      return g.width === PHONE.width * px && g.gameWidth === g.width;
    });
  });

  let beforePlay;
  await t.test('touches open the first level through its popup; sound starts with the first', async () => {
    // A phone's browser holds sound until the first touch; headless Chromium may not, so
    // hold it here as a phone would.
    const held = await game.page.evaluate(async () => {
      const audio = Module.SDL2?.audioContext;
      if (!audio) return 'no audio context';
      await audio.suspend();
      return audio.state;
    });
    assert.equal(held, 'suspended');
    await game.touch('the play button', clicks('MenuScene.PlayButtonClick'));
    await until('the map', async () => (await game.dump()).scene === 'Map');
    assert.equal(await game.page.evaluate(() => Module.SDL2.audioContext.state), 'running', 'sound after the touch');
    await openLevelOne(game);
    beforePlay = await game.dump();
    await game.touch('the popup play button', clicks('UI_Level.PlayButtonClick'));
    const d = await until('the board', async () => {
      const d = await game.dump();
      return d.scene === 'Play' && d.board ? d : null;
    });
    assert.equal(d.lives.life, beforePlay.lives.life - 1, 'playing takes a life');
  });

  await t.test('a tapped group is destroyed and a move spent, up to the end of the level', async () => {
    let firstTap = null;
    const tried = new Set();
    const end = await until('the end of level 1', async () => {
      const d = await game.dump();
      const ended = d.popups.find((p) => END_POPUPS.includes(p));
      if (ended) return ended;
      const skip = Game.find(d, isTutorialSkip);
      if (skip) {
        await game.touch('the tutorial skip', (e) => e.path === skip.path);
        return null;
      }
      if (!d.board || d.board.state !== 'WAITING_USER_SWAP' || d.popups.length) return null;
      // The biggest group not yet tried on this board.
      const key = JSON.stringify(d.board.items);
      const group = groups(d.board.items).find((g) => !tried.has(key + g.cells[0]));
      if (!group) return null;
      tried.add(key + group.cells[0]);
      const [row, col] = group.cells[0];
      await game.touchCell(row, col);
      const taken = await until('the board to take the tap', async () => {
        const a = await game.dump();
        return a.board && a.board.moveLeft !== d.board.moveLeft ? a : null;
      }, { timeout: 3000 }).catch(() => null);
      if (!taken || firstTap) return null;
      // The score counts as the group's pieces go.
      const after = await until('the tapped group to score', async () => {
        const a = await game.dump();
        return a.board && a.board.score > d.board.score ? a : null;
      }, { timeout: 20000 }).catch(() => taken);
      firstTap = { before: d.board, taken: taken.board, after: after.board, size: group.cells.length };
      await game.page.screenshot({ path: join(BUILD, 'phone-play.png') });
      return null;
    }, { timeout: 180000, every: 150 });
    assert.ok(firstTap, 'a tap was taken');
    assert.equal(firstTap.taken.moveLeft, firstTap.before.moveLeft - 1, 'one move spent');
    assert.equal(firstTap.after.moveLeft, firstTap.before.moveLeft - 1, 'and only one');
    assert.ok(firstTap.after.score > firstTap.before.score, `the group of ${firstTap.size} scored`);
    assert.equal(end, 'WinPopup(Clone)', 'the biggest groups win level 1');
    await game.page.screenshot({ path: join(BUILD, 'phone-win.png') });
  });

  let saved;
  await t.test('the win opens level 2 and is saved', async () => {
    await until('the win popup to finish', async () => {
      const d = await game.dump();
      return Game.find(d, clicks('UIWinPopup.MapAutoPopup'));
    });
    await sleep(2500);  // the stars and the coin bonus count up
    await game.touch('continue', clicks('UIWinPopup.MapAutoPopup'));
    const d = await until('the map with level 2 open', async () => {
      const d = await game.dump();
      return d.scene === 'Map' && d.progress.openedLevel === 2 ? d : null;
    }, { timeout: 60000 });
    assert.ok(d.progress.coins >= beforePlay.progress.coins, 'coins kept');
    await game.page.evaluate(() => window.coralStorageIdle());
    saved = d;
  });

  await t.test('a hidden tab pauses the game and a shown one resumes it', async () => {
    const visibility = (hidden) => game.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await visibility(true);
    assert.equal((await game.dump()).music.paused, true, 'music held in the background');
    await visibility(false);
    assert.equal((await game.dump()).music.paused, false, 'music back');
  });

  await t.test('a reload keeps coins, the opened level and the lives', async () => {
    await game.page.reload();
    await game.firstFrame();
    const d = await until('the game after the reload', async () => {
      const d = await game.dump();
      return d && d.progress ? d : null;
    });
    assert.deepEqual(d.progress, saved.progress);
    assert.equal(d.lives.life, saved.lives.life);
    assert.deepEqual(game.errors, []);
  });

  await t.test('a second tab waits for the first, goes to the background, and loses nothing', async () => {
    await game.page.evaluate(() => window.coralStorageIdle());
    const files = await game.files();
    assert.ok(files['items.dat'] && files['items.dat.bak'] && files['analytics.jsonl'], JSON.stringify(files));
    const second = new Game(await context.newPage());
    const asked = requests(second.page);
    await second.page.goto(base);
    await until('the second tab to wait', async () => (await second.state()) === 'waiting');
    assert.equal(await second.page.textContent('#loading .status'), 'The game is open in another tab');
    await second.page.screenshot({ path: join(BUILD, 'phone-other-tab.png') });
    // What a phone does to a tab it switches away from, then back.
    for (const hidden of [true, false])
      await second.page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
        window.dispatchEvent(new Event(h ? 'pagehide' : 'pageshow'));
      }, hidden);
    assert.deepEqual(asked.filter(isGameFile), [], 'the waiting tab loads no game');
    // The first tab goes on playing and saving; then it is closed and the second takes over.
    await game.page.close({ runBeforeUnload: true });
    await second.firstFrame();
    const d = await until('the game in the second tab', async () => {
      const d = await second.dump();
      return d && d.progress ? d : null;
    });
    assert.deepEqual(d.progress, saved.progress, 'the progress the first tab saved');
    assert.deepEqual(await second.files(), files, 'every file, each as the first tab left it');
    game = second;
  });

  await t.test('a repeat visit transfers a few kilobytes', async () => {
    await until('the service worker', () => game.page.evaluate(async () =>
      !!(await navigator.serviceWorker.getRegistration())?.active));
    sent.reset();
    await game.page.reload();
    await game.firstFrame();
    const bytes = sent.bytes();
    assert.ok(bytes < 50 * 1024, `${bytes} bytes`);
  });

  await t.test('with no network, or one that never answers, a reload starts the game from what the service worker kept', async () => {
    const port = server.address().port;
    const silentSockets = new Set();
    for (const network of ['none', 'silent']) {
      await stopServer();
      // A weak signal: the connection is taken and nothing ever comes back.
      const silent = network === 'silent' ? createNetServer((socket) => silentSockets.add(socket)) : null;
      if (silent) await new Promise((ok) => silent.listen(port, '127.0.0.1', ok));
      try {
        await game.page.reload({ waitUntil: 'commit', timeout: 20000 });
        await game.firstFrame();
        const d = await until(`the game (${network})`, async () => {
          const d = await game.dump();
          return d && d.progress ? d : null;
        });
        assert.equal(d.scene, 'Start', network);
        assert.deepEqual(d.progress, saved.progress, network);
      } finally {
        if (silent) await new Promise((ok) => { silent.close(ok); for (const s of silentSockets) s.destroy(); });
        await startServer(port);
      }
    }
  });
});

// A first visit on a slow network: the loading bar counts the code and the start pack, the
// start screen comes up on the start pack alone with the rest still on its way (its first
// download fails and is tried again), and leaving it waits behind the spinner for the rest,
// then goes on. Each file comes from the server once, the service worker's copies included.
test('Page.StartFirst: the start screen comes before the rest of the game, which leaving it waits for', async () => {
  const { files } = JSON.parse(readFileSync(join(SITE, 'files.json'), 'utf8'));
  const sent = (re) => Object.entries(files).find(([p]) => re.test(p))[1].br;
  const wasmSent = sent(/\.wasm$/), startSent = sent(/-start\.[0-9a-f]+\.data$/);
  // The packs are held back by a server in front of the game's (routing the requests in the
  // browser instead would turn its cache off, and the service worker fetch them again).
  const held = {}, served = [];
  for (const pack of ['start', 'rest']) {
    let release;
    const gate = new Promise((ok) => { release = ok; });
    held[pack] = { asked: false, gate, release };
  }
  let restFailed = false;
  const front = createServer((req, res) => {
    const pack = /\/coral-rush-(start|rest)\.[0-9a-f]+\.data$/.exec(new URL(req.url, base).pathname)?.[1];
    if (pack === 'rest' && !restFailed) {
      restFailed = true;
      res.writeHead(503).end();
      return;
    }
    served.push(new URL(req.url, base).pathname);
    if (pack) held[pack].asked = true;
    (pack ? held[pack].gate : Promise.resolve()).then(() => {
      const on = httpRequest({ host: '127.0.0.1', port: server.address().port, path: req.url, method: req.method,
                               headers: req.headers }, (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
      on.on('error', () => res.destroy());
      req.pipe(on);
    });
  });
  await new Promise((ok) => front.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${front.address().port}/`;
  const context = await phoneContext(browser);
  try {
    const game = new Game(await context.newPage());
    const lines = [];
    game.page.on('console', (m) => lines.push(m.text()));
    await game.page.goto(url);
    // The code has come, the start pack not: the bar stands at the code's share of the two.
    const mb = (n) => (n / 1048576).toFixed(1);
    const text = `Loading… ${mb(wasmSent)} of ${mb(wasmSent + startSent)} MB`;
    await until(`"${text}"`, async () => (await game.page.textContent('#loading .status')) === text);
    const fill = await game.page.$eval('#loading .fill', (e) => e.style.width);
    assert.equal(fill, `${Math.round(100 * wasmSent / (wasmSent + startSent))}%`);
    assert.equal(held.rest.asked || restFailed, false, 'the rest waits for the start screen');
    held.start.release();

    await game.firstFrame();
    await until('the start screen', async () => Game.find(await game.dump(), clicks('MenuScene.PlayButtonClick')));
    await until('the rest to be asked for again', () => held.rest.asked, { timeout: 10000 });
    assert.ok(restFailed);
    assert.equal(await game.page.evaluate(() => Module.coralFilesPending), true, 'the rest is still on its way');
    assert.deepEqual(lines.filter((l) => /missing|cannot|could not/i.test(l)), [], 'the start screen has all it draws');

    await game.touch('the play button', clicks('MenuScene.PlayButtonClick'));
    await sleep(2500);  // more than the fade takes
    assert.equal((await game.dump()).scene, 'Start', 'the map waits for its files');
    await game.page.screenshot({ path: join(BUILD, 'phone-waiting-for-rest.png') });
    held.rest.release();
    await until('the map', async () => (await game.dump()).scene === 'Map');
    await openLevelOne(game);
    assert.equal(await game.page.evaluate(() => Module.SDL2?.audioContext !== undefined), true, 'sound once the rest is there');
    assert.deepEqual(game.errors, []);
    assert.deepEqual(lines.filter((l) => /missing|cannot|could not/i.test(l)), []);

    await until('the service worker', () => game.page.evaluate(async () =>
      !!(await navigator.serviceWorker.getRegistration())?.active));
    const times = {};
    for (const path of served.filter(isGameFile)) times[path] = (times[path] || 0) + 1;
    assert.deepEqual(Object.keys(times).map((p) => p.replace(/\.[0-9a-f]+\./, '.')).sort(),
                     ['/coral-rush-rest.data', '/coral-rush-start.data', '/coral-rush.js', '/coral-rush.wasm']);
    assert.ok(Object.values(times).every((n) => n === 1), `fetched more than once: ${JSON.stringify(times)}`);
  } finally {
    held.start.release();
    held.rest.release();
    await context.close();
    front.closeAllConnections();
    await new Promise((ok) => front.close(ok));
  }
});

test('Page.TwoTabsWithoutLocks: where the browser has no Web Locks (plain http) the tabs agree over a channel', async () => {
  const context = await phoneContext(browser);
  await context.addInitScript(() => { delete Navigator.prototype.locks; });
  try {
    const first = new Game(await context.newPage());
    await first.open(base);
    const second = new Game(await context.newPage());
    const asked = requests(second.page);
    await second.page.goto(base);
    await until('the second tab to wait', async () => (await second.state()) === 'waiting');
    await sleep(1000);
    assert.equal(await second.state(), 'waiting', 'still waiting');
    assert.deepEqual(asked.filter(isGameFile), [], 'the waiting tab loads no game');
    await first.page.close({ runBeforeUnload: true });
    await second.firstFrame();
    assert.equal(await second.state(), 'playing');
  } finally {
    await context.close();
  }
});

test('Page.RepeatVisit: the browser\'s own cache keeps the game where no service worker runs', async () => {
  const context = await phoneContext(browser, PHONE, { serviceWorkers: 'block' });
  const page = new Game(await context.newPage());
  await page.open(base);
  sent.reset();
  await page.page.reload();
  await page.firstFrame();
  const bytes = sent.bytes();
  await context.close();
  assert.ok(bytes < 50 * 1024, `${bytes} bytes`);
});

test('Page.Install: Chromium finds nothing that keeps the game from being installed', async () => {
  const profile = mkdtempSync(join(tmpdir(), 'coral-web-profile-'));
  const context = await profileContext(profile);
  try {
    const page = new Game(await context.newPage());
    await page.open(base);
    const cdp = await context.newCDPSession(page.page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], 'the manifest parses');
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const touchIcon = await page.page.getAttribute('link[rel=apple-touch-icon]', 'href');
    const icon = await page.page.request.get(base + touchIcon);
    assert.equal(icon.headers()['content-type'], 'image/png');
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

// Tiny modules: `code` is one function's body after its locals, `data` a data section's bytes.
function wasmModule(code, data = []) {
  const section = (id, bytes) => [id, bytes.length, ...bytes];
  const body = [0x00, ...code, 0x0b];
  return new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(0x01, [0x01, 0x60, 0x00, 0x00]), ...section(0x03, [0x01, 0x00]),
    ...section(0x0a, [0x01, body.length, ...body]), ...(data.length ? section(0x0b, data) : [])]);
}

test('Page.HoldsTailCall: the stand-in for an old browser finds tail calls, and only those', () => {
  const cases = [
    ['return_call', [0x12, 0x00], true],
    ['return_call_indirect', [0x41, 0x00, 0x13, 0x00, 0x00], true],
    ['a tail call after a loop, a branch table and a load', [0x03, 0x40, 0x41, 0x00, 0x0e, 0x01, 0x00, 0x00, 0x0b,
                                                               0x41, 0x00, 0x28, 0x02, 0x00, 0x1a, 0x12, 0x00], true],
    ['a plain call', [0x10, 0x00], false],
    ['0x12 as a constant', [0x41, 0x12, 0x1a, 0x44, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x1a], false],
    ['0x12 as an offset and a bulk copy', [0x41, 0x00, 0x28, 0x02, 0x92, 0x12, 0x1a,
                                           0x41, 0x00, 0x41, 0x00, 0x41, 0x00, 0xfc, 0x0a, 0x00, 0x00], false],
  ];
  for (const [name, code, expected] of cases) assert.equal(holdsTailCall(wasmModule(code)), expected, name);
  assert.equal(holdsTailCall(wasmModule([], [0x01, 0x00, 0x41, 0x00, 0x0b, 0x02, 0x12, 0x12])), false, '0x12 in data');
  assert.throws(() => holdsTailCall(wasmModule([0xfd, 0x0c])), /not known/, 'an instruction it cannot step over');
  const { files } = JSON.parse(readFileSync(join(SITE, 'files.json'), 'utf8'));
  const modules = Object.values(files).filter((e) => e.file.endsWith('.wasm'));
  assert.notDeepEqual(modules, [], 'the game has a module');
  for (const m of modules) assert.equal(holdsTailCall(readFileSync(join(SITE, m.file))), false, m.file);
});

// The page on browsers that lack what the game is built with: without WebAssembly tail calls
// the game plays (its routines hand over through a loop, never by a tail call); without
// WebAssembly at all the player is told so, before any download.
test('Page.OlderBrowsers', async (t) => {
  const cases = [
    { name: 'without WebAssembly tail calls', plays: true, take: withoutTailCalls },
    { name: 'without WebAssembly', plays: false,
      take: (context) => context.addInitScript(() => { delete window.WebAssembly; }) },
  ];
  for (const c of cases) await t.test(c.name, async () => {
    const context = await phoneContext(browser);
    await c.take(context);
    const page = new Game(await context.newPage());
    const asked = requests(page.page);
    await page.page.goto(`${base}?args=${encodeURIComponent('--level 1 --no-tutorial')}`);
    const shot = join(BUILD, `phone-${c.name.replaceAll(' ', '-').toLowerCase()}.png`);
    if (!c.plays) {
      await until('the answer', async () => (await page.state()) === 'unsupported');
      assert.match(await page.page.textContent('#loading .status'), /does not run WebAssembly/);
      await sleep(500);
      assert.deepEqual(asked.filter(isGameFile), [], 'nothing of the game downloaded');
      await page.page.screenshot({ path: shot });
      await context.close();
      return;
    }
    assert.equal(await page.page.evaluate(() => WebAssembly.validate(new Uint8Array([
      0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00,
      0x03, 0x02, 0x01, 0x00, 0x0a, 0x06, 0x01, 0x04, 0x00, 0x12, 0x00, 0x0b]))), false, 'tail calls refused');
    const d = await until('the level', async () => {
      const d = await page.dump();
      return d && d.board && d.board.state === 'WAITING_USER_SWAP' ? d : null;
    }, { timeout: 60000 });
    const [row, col] = groups(d.board.items)[0].cells[0];
    await page.touchCell(row, col);
    const after = await until('the tapped group to score', async () => {
      const a = await page.dump();
      return a.board && a.board.score > d.board.score ? a : null;
    });
    assert.equal(after.board.moveLeft, d.board.moveLeft - 1, 'one move spent');
    assert.equal(asked.filter((p) => /\.wasm$/.test(p)).length, 1, 'one module fetched');
    assert.deepEqual(page.errors, []);
    await page.page.screenshot({ path: shot });
    await context.close();
  });
});

// A small phone, a phone with a notch and a home indicator, and a tablet, each held both ways:
// a level on screen, for a person to look at (build-web/screen-*.png). The game stands in its
// portrait band, and nothing of it lies under the phone's own edges.
test('Page.Screens', async () => {
  const none = { top: 0, right: 0, bottom: 0, left: 0 };
  const screens = [
    ['small-portrait', { width: 320, height: 568, deviceScaleFactor: 2 }, none],
    ['small-landscape', { width: 568, height: 320, deviceScaleFactor: 2 }, none],
    ['notch-portrait', { width: 390, height: 844, deviceScaleFactor: 3 }, { ...none, top: 47, bottom: 34 }],
    ['notch-landscape', { width: 844, height: 390, deviceScaleFactor: 3 }, { top: 0, right: 47, bottom: 21, left: 47 }],
    ['tablet-portrait', { width: 820, height: 1180, deviceScaleFactor: 2 }, { ...none, bottom: 20 }],
    ['tablet-landscape', { width: 1180, height: 820, deviceScaleFactor: 2 }, { ...none, bottom: 20 }],
  ];
  for (const [name, phone, insets] of screens) {
    const context = await phoneContext(browser, phone);
    const page = new Game(await context.newPage());
    const cdp = await context.newCDPSession(page.page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await page.open(`${base}?args=${encodeURIComponent('--level 1 --no-tutorial')}`);
    const g = await until('the level', async () => {
      const d = await page.dump();
      return d && d.board && d.board.state === 'WAITING_USER_SWAP' ? page.geometry() : null;
    });
    const px = phone.deviceScaleFactor;
    assert.deepEqual([g.left, g.top, g.cssWidth, g.cssHeight],
                     [insets.left, insets.top, phone.width - insets.left - insets.right,
                      phone.height - insets.top - insets.bottom], `${name}: the canvas keeps off the edges`);
    assert.equal(g.width, g.cssWidth * px, name);
    assert.equal(g.gameWidth, Math.min(g.width, Math.floor(g.height * 0.75)), name);
    await page.page.screenshot({ path: join(BUILD, `screen-${name}.png`) });
    assert.deepEqual(page.errors, [], name);
    await context.close();
  }
});

test('Page.BadStart: a level that cannot be read is refused on the page with its name', async () => {
  const context = await phoneContext(browser);
  const page = await context.newPage();
  await page.goto(`${base}?args=${encodeURIComponent('--level-file /assets/Levels/none.json')}`);
  await page.waitForSelector('#loading.failed', { timeout: 60000 });
  const text = await page.textContent('#loading .status');
  assert.match(text, /none\.json/);
  assert.equal(await page.evaluate(() => window.coralRunEnded), 2);
  await context.close();
});

test('Page.SameGame: the same seed and taps give the browser the same board as the simulator', async () => {
  const level = 'tests/fixtures/levels/rainbow_9x9.json';
  const context = await phoneContext(browser);
  const page = await context.newPage();
  const stats = new Promise((ok) => page.on('console', (m) => {
    if (m.text().startsWith('{"firstFrameMs"')) ok(JSON.parse(m.text()));
  }));
  // A rainbow piece swept across the board, 300 frames: long enough for it to settle.
  const args = '--level-file /fixtures/rainbow_9x9.json --tap 4,4 --frames 300 --stats';
  await page.goto(`${base}?args=${encodeURIComponent(args)}`);
  const web = await stats;
  await context.close();
  const data = mkdtempSync(join(tmpdir(), 'coral-web-same-'));
  try {
    const sim = JSON.parse(execFileSync(SIM, ['run', join(ROOT, level), '--tap', '4,4', '--data-dir', data],
                                        { encoding: 'utf8' }));
    assert.equal(web.state, 'WAITING_USER_SWAP', 'settled');
    assert.deepEqual({ score: web.score, moveLeft: web.moveLeft, items: web.items },
                     { score: sim.score, moveLeft: sim.moveLeft, items: sim.items });
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
});
