// Measures the browser build (make bench-web): what the page transfers on a first visit and
// on a repeat one, the time from navigation to its first frame, the same on a mid-range phone
// on 4G (CPU 4x slower, 1.6 Mbit/s, 150 ms) with the time until a touch works, when the rest
// of the game has arrived and where the time went (each file, the page's milestones), the
// frames drawn over 5 s at rest on the start screen, and frame CPU time in the rainbow sweep
// and the 999 level's long chain, in headless Chromium as a phone, beside the same scenes in
// the native window (under xvfb-run).
//
//   node web/measure.mjs [WEB_BUILD] [NATIVE_BUILD]      prints one JSON object
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { serve } from './serve.mjs';
import { PHONE, countSent, launch, phoneContext, sleep, until } from './test/phone.mjs';

const web = resolve(process.argv[2] || 'build-web');
const native = resolve(process.argv[3] || 'build');
const LOADS = 5;
const SWEEP = ['--level-file', '/fixtures/rainbow_9x9.json', '--tap', '4,4', '--frames', '300', '--stats'];
const CHAIN = ['--tap', '7,5', '--tap', '2,2', '--frames', '600', '--stats'];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const site = join(web, 'site');
const server = await serve(site);
const sent = countSent(server);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();
const out = { files: {}, phone: PHONE };
try {
  // Each file as built and as it goes over the wire.
  const { files } = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8'));
  for (const [path, e] of Object.entries(files)) out.files[path] = { bytes: e.size, sent: e.br ?? e.gz ?? e.size };

  // Cold loads: a new profile each time, nothing cached.
  const first = [], transfer = [];
  for (let i = 0; i < LOADS; ++i) {
    const context = await phoneContext(browser);
    const page = await context.newPage();
    const responses = [];
    page.on('response', (r) => responses.push(r));
    await page.goto(base);
    await page.waitForFunction(() => window.coralFirstFrameMs !== undefined, null, { timeout: 60000 });
    first.push(await page.evaluate(() => window.coralFirstFrameMs));
    let bytes = 0;
    for (const r of responses) {
      const s = await r.request().sizes();
      bytes += s.responseBodySize + s.responseHeadersSize;
    }
    transfer.push(bytes);
    await context.close();
  }
  out.transferBytes = median(transfer);
  out.firstFrameMs = { median: median(first), all: first.map((x) => Math.round(x)) };

  // A second visit in the same profile (the service worker and the browser's cache at work),
  // counted at the server.
  {
    const context = await phoneContext(browser);
    const page = await context.newPage();
    await page.goto(base);
    await page.waitForFunction(() => window.coralFirstFrameMs !== undefined, null, { timeout: 60000 });
    // (waitForFunction would take the promise an async check returns as its answer)
    await until('the service worker', () => page.evaluate(async () =>
      !!(await navigator.serviceWorker.getRegistration())?.active), { timeout: 60000 });
    sent.reset();
    await page.reload();
    await page.waitForFunction(() => window.coralFirstFrameMs !== undefined, null, { timeout: 60000 });
    out.repeatVisitBytes = sent.bytes();

    // The start screen at rest: frames drawn in 5 s.
    await sleep(1000);
    const before = await page.evaluate(() => window.coralFrameStats());
    await sleep(5000);
    const later = await page.evaluate(() => window.coralFrameStats());
    out.idleFramesIn5s = { stepped: later.frames - before.frames,
                           drawn: later.presentedFrames !== undefined ? later.presentedFrames - before.presentedFrames : null };
    await context.close();
  }

  // The mid-range phone on 4G: first frame, then a touch on the screen at once; when the page
  // takes it (its handler runs) and the game has had a frame to act on it.
  {
    const context = await phoneContext(browser);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
      downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.addInitScript(() => {
      window.addEventListener('touchstart', () => {
        if (window.coralTouchTakenMs !== undefined) return;
        window.coralTouchTakenMs = performance.now();
        requestAnimationFrame(() => requestAnimationFrame(() => { window.coralTouchFrameMs = performance.now(); }));
      }, { capture: true });
    });
    await page.goto(base);
    await page.waitForFunction(() => window.coralFirstFrameMs !== undefined, null, { timeout: 120000, polling: 20 });
    await page.touchscreen.tap(PHONE.width / 2, PHONE.height * 0.9);
    await page.waitForFunction(() => window.coralTouchFrameMs !== undefined, null, { timeout: 60000 });
    const t = await page.evaluate(() => ({ first: window.coralFirstFrameMs, taken: window.coralTouchTakenMs,
                                           frame: window.coralTouchFrameMs }));
    await page.waitForFunction(() => window.coralRestArrivedMs !== undefined, null, { timeout: 120000 });
    // Where the time went: each file's request and last byte and its bytes on the wire, and the
    // page's own milestones (web/coral.js), in ms from navigation.
    const timeline = await page.evaluate(() => ({
      files: performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation')).map((r) => ({
        file: new URL(r.name).pathname, startMs: Math.round(r.startTime), endMs: Math.round(r.responseEnd),
        sent: r.transferSize })),
      marks: Object.fromEntries(performance.getEntriesByType('mark').filter((m) => m.name.startsWith('coral-'))
        .map((m) => [m.name.slice(6), Math.round(m.startTime)])),
    }));
    timeline.files.sort((a, b) => a.startMs - b.startMs);
    // what the first frame waited for, as it went over the wire
    const waited = timeline.files.filter((f) => f.endMs <= timeline.marks['first-frame']);
    out.phone4g = { firstFrameMs: Math.round(t.first), touchTakenAfterFirstFrameMs: Math.round(t.taken - t.first),
                    touchFrameAfterFirstFrameMs: Math.round(t.frame - t.first),
                    firstFrameWaitedForBytes: waited.reduce((n, f) => n + f.sent, 0),
                    restArrivedAfterFirstFrameMs: Math.round(timeline.marks['rest-unpacked'] - t.first), timeline };
    await context.close();
  }

  // The rainbow sweep: 300 frames, one per display refresh; the stats line is the window's.
  // The 999 chain: 600 frames of the level's long chain and its fades.
  const sweep = async (profile, args = SWEEP) => {
    const context = await phoneContext(browser, profile);
    const page = await context.newPage();
    const line = new Promise((ok) => page.on('console', (m) => {
      if (m.text().startsWith('{"firstFrameMs"')) ok(JSON.parse(m.text()));
    }));
    await page.goto(`${base}?args=${encodeURIComponent(args.join(' '))}`);
    const { items, ...stats } = await line;  // the board itself: the test compares it
    await context.close();
    return stats;
  };
  out.browserSweepPhone = await sweep(PHONE);
  out.browserSweep540 = await sweep({ width: 540, height: 960, deviceScaleFactor: 1 });
  out.browserChain999Phone = await sweep(PHONE, ['--level-file', '/assets/Levels/999.json', ...CHAIN]);

  const window = (size, args = ['--level-file', resolve('tests/fixtures/levels/rainbow_9x9.json'), ...SWEEP.slice(2)]) => {
    try {
      const text = execFileSync('xvfb-run', ['-a', join(native, 'coral-rush'), ...args, '--size', size],
                                { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
      const { items, ...stats } = JSON.parse(text.trim().split('\n').pop());
      return stats;
    } catch (e) {
      return { error: String(e.message).split('\n')[0] };
    }
  };
  out.windowSweep1170x2532 = window(`${PHONE.width * PHONE.deviceScaleFactor}x${PHONE.height * PHONE.deviceScaleFactor}`);
  out.windowSweep540x960 = window('540x960');
  out.windowChain999_1170x2532 = window(`${PHONE.width * PHONE.deviceScaleFactor}x${PHONE.height * PHONE.deviceScaleFactor}`,
                                        ['--level-file', resolve('assets/Levels/999.json'), ...CHAIN]);
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(out, null, 1));
