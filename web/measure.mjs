// Measures the browser build (make bench-web): what the page transfers, the time from
// navigation to its first frame, and frame CPU time in the rainbow sweep scene, in headless
// Chromium as a phone, beside the same scene in the native window (under xvfb-run).
//
//   node web/measure.mjs [WEB_BUILD] [NATIVE_BUILD]      prints one JSON object
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { serve } from './serve.mjs';
import { PHONE, launch, phoneContext } from './test/phone.mjs';

const web = resolve(process.argv[2] || 'build-web');
const native = resolve(process.argv[3] || 'build');
const LOADS = 5;
const SWEEP = ['--level-file', '/fixtures/rainbow_9x9.json', '--tap', '4,4', '--frames', '300', '--stats'];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await serve(web);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();
const out = { files: {}, phone: PHONE };
try {
  for (const f of readdirSync(web))
    if (/^(index\.html|coral\.js|coral-rush\.(js|wasm|data))$/.test(f)) out.files[f] = statSync(join(web, f)).size;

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

  // The rainbow sweep: 300 frames, one per display refresh; the stats line is the window's.
  const sweep = async (profile) => {
    const context = await phoneContext(browser, profile);
    const page = await context.newPage();
    const line = new Promise((ok) => page.on('console', (m) => {
      if (m.text().startsWith('{"firstFrameMs"')) ok(JSON.parse(m.text()));
    }));
    await page.goto(`${base}?args=${encodeURIComponent(SWEEP.join(' '))}`);
    const { items, ...stats } = await line;  // the board itself: the test compares it
    await context.close();
    return stats;
  };
  out.browserSweepPhone = await sweep(PHONE);
  out.browserSweep540 = await sweep({ width: 540, height: 960, deviceScaleFactor: 1 });

  const window = (size) => {
    try {
      const text = execFileSync('xvfb-run', ['-a', join(native, 'coral-rush'), '--level-file',
        resolve('tests/fixtures/levels/rainbow_9x9.json'), '--tap', '4,4', '--frames', '300', '--stats',
        '--size', size], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
      const { items, ...stats } = JSON.parse(text.trim().split('\n').pop());
      return stats;
    } catch (e) {
      return { error: String(e.message).split('\n')[0] };
    }
  };
  out.windowSweep1170x2532 = window(`${PHONE.width * PHONE.deviceScaleFactor}x${PHONE.height * PHONE.deviceScaleFactor}`);
  out.windowSweep540x960 = window('540x960');
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(out, null, 1));
