// The browser build played as a person plays it on a phone: headless Chromium in a phone
// profile (390 x 844 CSS pixels, pixel ratio 3, touch), every input a touch on the page.
// Reads the game through the same `dump` the scripted sessions print.
//
//   node --test web/test/phone.test.mjs     (make test-web; needs make web first)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serve } from '../serve.mjs';
import { Game, PHONE, clicks, groups, launch, pathEnds, phoneContext, sleep, until } from './phone.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ROOT = join(here, '..', '..');
const BUILD = resolve(process.env.CORAL_WEB_BUILD || join(ROOT, 'build-web'));
// The native simulator, to compare the browser's game with (make test builds it first).
const SIM = resolve(process.env.CORAL_SIM || join(ROOT, 'build', 'coral-sim'));

let server, browser, game, base;

before(async () => {
  server = await serve(BUILD);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launch();
  const context = await phoneContext(browser);
  game = new Game(await context.newPage());
});

after(async () => {
  await browser?.close();
  server?.close();
});

const END_POPUPS = ['WinPopup(Clone)', 'LosePopup(Clone)'];
// A tutorial over the first levels may hold the board until the player skips it.
const isTutorialSkip = (e) =>
  !END_POPUPS.some((p) => e.path.includes(p)) && (/^skip$/i.test(e.text || '') || /(^|\/)Skip$/.test(e.path));

test('Page.Phone', async (t) => {
  await t.test('the start screen fills the phone screen at its pixel density', async () => {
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
    await game.page.screenshot({ path: join(BUILD, 'phone-start.png') });
    assert.deepEqual(game.errors, []);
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
    // A first visit shows the map's menu layer over the map: its play button, then level 1.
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
