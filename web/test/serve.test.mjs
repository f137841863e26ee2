// The page's layout (web/stage.mjs) and its server (web/serve.mjs), on a small build folder
// made here: what is served and what never is, compression, caching, and bad requests.
//
//   node --test web/test/serve.test.mjs     (make test-serve; needs no browser build)
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, symlinkSync, unlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { acceptedEncodings, serve } from '../serve.mjs';
import { stage } from '../stage.mjs';

const WEB = join(dirname(fileURLToPath(import.meta.url)), '..');

// A build folder as the browser build leaves it: the game's files beside what the build
// itself keeps, none of which is anybody's business.
function fakeBuild() {
  const dir = mkdtempSync(join(tmpdir(), 'coral-stage-'));
  writeFileSync(join(dir, 'coral-rush.js'), '// the game\n'.repeat(4000));
  writeFileSync(join(dir, 'coral-rush.wasm'), Buffer.concat([Buffer.from('\0asm\x01\0\0\0'), Buffer.alloc(30000, 7)]));
  writeFileSync(join(dir, 'coral-rush-start.data'), Buffer.alloc(50000, 'coral '));
  writeFileSync(join(dir, 'coral-rush-rest.data'), Buffer.alloc(70000, 'reef '));
  writeFileSync(join(dir, 'CMakeCache.txt'), 'CMAKE_HOME_DIRECTORY:INTERNAL=/home/someone/coral\n');
  writeFileSync(join(dir, 'compile_commands.json'), '[{"directory": "/home/someone"}]\n');
  return dir;
}

// One request with the path exactly as given (no clean-up of "..", as a browser would).
function get(port, path, { method = 'GET', headers = {} } = {}) {
  return new Promise((ok, fail) => {
    const req = request({ host: '127.0.0.1', port, path, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', fail);
    });
    req.on('error', fail);
    req.end();
  });
}

describe('Stage.Layout', () => {
  let build, list, site;
  before(() => {
    build = fakeBuild();
    list = stage(build, { web: WEB });
    site = join(build, 'site');
  });
  after(() => rmSync(build, { recursive: true, force: true }));

  test('the page names every file by its hashed name, and the files are there', () => {
    const page = readFileSync(join(site, 'index.html'), 'utf8');
    for (const name of ['coral-rush.js', 'coral-rush.wasm', 'coral-rush-start.data', 'coral-rush-rest.data',
                        'manifest.webmanifest', 'icons/apple-touch-icon.png']) {
      assert.doesNotMatch(page, new RegExp(`"${name.replace('.', '\\.')}"`), `${name} still named as built`);
      const stem = name.replace(/\.[^.]+$/, '');
      const hashed = Object.keys(list).find((p) => p.startsWith('/' + stem + '.') && p !== '/' + name);
      assert.ok(hashed, `a hashed ${name}`);
      assert.ok(page.includes(`"${hashed.slice(1)}"`), `the page names ${hashed}`);
      assert.equal(list[hashed].immutable, true);
    }
    // The page's script stands inside it, with what it is told.
    const script = /<script( [^>]*)>\n([^]*?)<\/script>/.exec(page);
    assert.ok(script && script[2] === readFileSync(join(WEB, 'coral.js'), 'utf8'), 'coral.js inside the page');
    assert.match(script[1], /data-wasm="coral-rush\.[0-9a-f]{12}\.wasm"/);
    assert.ok(!Object.keys(list).some((p) => p.startsWith('/coral.')), 'and not served beside it');
    // The loading bar knows each file's size and what it takes on the wire.
    const sizes = JSON.parse(/data-sizes='([^']*)'/.exec(page)[1]);
    for (const [name, size] of [['coral-rush.wasm', 30008], ['coral-rush-start.data', 50000],
                                ['coral-rush-rest.data', 70000]]) {
      const [stem, ext] = name.split(/(?=\.[a-z]+$)/);
      const path = Object.keys(list).find((p) => new RegExp(`^/${stem}\\.[0-9a-f]{12}\\${ext}$`).test(p));
      assert.deepEqual(sizes[path.slice(1)], [size, list[path].br], name);
    }
    assert.equal(list['/index.html'].immutable, false);
    assert.equal(list['/sw.js'].immutable, false);
  });

  test('only the page\'s own files are listed', () => {
    const names = Object.values(list).map((e) => e.file);
    for (const secret of ['CMakeCache.txt', 'compile_commands.json', 'coral-rush.wasm', 'files.json'])
      assert.ok(!names.includes(secret), `${secret} listed`);
  });

  test('the service worker keeps every listed file but itself', () => {
    const worker = readFileSync(join(site, 'sw.js'), 'utf8');
    const kept = JSON.parse(/const FILES = (\[.*\]);/.exec(worker)[1]);
    assert.deepEqual(kept.sort(), Object.keys(list).filter((p) => p !== '/sw.js').map((p) => '.' + p).sort());
    assert.doesNotMatch(worker, /\/\*VERSION\*\//);
  });

  test('the manifest describes an installable portrait app with icons that are listed', () => {
    const file = Object.keys(list).find((p) => p.endsWith('.webmanifest'));
    const manifest = JSON.parse(readFileSync(join(site, file), 'utf8'));
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(manifest.name && manifest.theme_color && manifest.start_url);
    const sizes = manifest.icons.map((i) => i.sizes);
    assert.ok(sizes.includes('192x192') && sizes.includes('512x512'));
    for (const icon of manifest.icons) {
      assert.ok(list['/' + icon.src], `${icon.src} listed`);
      const png = readFileSync(join(site, icon.src));
      const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
      assert.equal(`${w}x${h}`, icon.sizes, `${icon.src} is the size it claims`);
    }
  });

  test('the compressed copies hold exactly the file', () => {
    for (const e of Object.values(list)) {
      const raw = readFileSync(join(site, e.file));
      if (e.br) assert.ok(brotliDecompressSync(readFileSync(join(site, e.file + '.br'))).equals(raw), e.file);
      if (e.gz) assert.ok(gunzipSync(readFileSync(join(site, e.file + '.gz'))).equals(raw), e.file);
    }
    assert.ok(list['/index.html'].br && list['/index.html'].gz, 'text is compressed');
    assert.ok(Object.values(list).filter((e) => e.file.endsWith('.png')).every((e) => !e.br && !e.gz),
              'PNG is left as it is');
  });

  test('a changed file gets a new name and a new worker; the others keep theirs', () => {
    const again = fakeBuild();
    try {
      writeFileSync(join(again, 'coral-rush.js'), '// the game, changed\n');
      const next = stage(again, { web: WEB });
      const pick = (l, ext) => Object.keys(l).find((p) => p.startsWith('/coral-rush.') && p.endsWith(ext));
      assert.notEqual(pick(next, '.js'), pick(list, '.js'));
      assert.equal(pick(next, '.wasm'), pick(list, '.wasm'));
      assert.notEqual(next['/sw.js'].hash, list['/sw.js'].hash, 'browsers learn of the new build');
    } finally {
      rmSync(again, { recursive: true, force: true });
    }
  });

  test('a build without the game is refused', () => {
    const empty = mkdtempSync(join(tmpdir(), 'coral-stage-'));
    try {
      assert.throws(() => stage(empty, { web: WEB }), /coral-rush\.js is missing/);
    } finally {
      rmSync(empty, { recursive: true, force: true });
    }
  });
});

describe('Serve.Requests', () => {
  let build, site, list, server, port, wasm;
  const outside = join(tmpdir(), `coral-outside-${process.pid}.txt`);
  before(async () => {
    build = fakeBuild();
    list = stage(build, { web: WEB });
    site = join(build, 'site');
    wasm = Object.keys(list).find((p) => p.endsWith('.wasm'));
    // Links the list names: one out of the folder, one to a file inside it.
    writeFileSync(outside, 'not for the network\n');
    symlinkSync(outside, join(site, 'out.txt'));
    symlinkSync(join(site, list['/index.html'].file), join(site, 'in.html'));
    const files = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8'));
    const plain = { type: 'text/plain', size: 20, hash: 'a'.repeat(64), immutable: false };
    files.files['/out.txt'] = { ...plain, file: 'out.txt' };
    files.files['/in.html'] = { ...list['/index.html'], file: 'in.html', br: undefined, gz: undefined };
    files.files['/gone.txt'] = { ...plain, file: 'gone.txt' };
    writeFileSync(join(site, 'files.json'), JSON.stringify(files));
    server = await serve(site);
    port = server.address().port;
  });
  after(() => {
    server?.close();
    rmSync(build, { recursive: true, force: true });
    rmSync(outside, { force: true });
  });

  test('what is not the page\'s is not found, and bad requests say so', async () => {
    const cases = [
      ['GET', '/CMakeCache.txt', 404],
      ['GET', '/compile_commands.json', 404],
      ['GET', '/files.json', 404],
      ['GET', '/coral-rush.wasm', 404],              // the unhashed name
      ['GET', '/index.html.br', 404],                // a compressed copy by itself
      ['GET', '/../CMakeCache.txt', 404],
      ['GET', '/%2e%2e/CMakeCache.txt', 404],
      ['GET', '/site/index.html', 404],
      ['GET', '/out.txt', 404],                      // a link out of the folder
      ['GET', '/gone.txt', 404],                     // listed, but not there
      ['GET', '/%E0%A4%A', 400],                     // not UTF-8
      ['GET', '/index%00.html', 400],
      ['GET', '/..%5cCMakeCache.txt', 400],
      ['POST', '/', 405],
      ['PUT', '/index.html', 405],
      ['DELETE', '/index.html', 405],
      ['GET', '/in.html', 200],                      // a link that stays inside
      ['GET', '/', 200],
      ['HEAD', '/index.html', 200],
    ];
    for (const [method, path, want] of cases) {
      const got = await get(port, path, { method });
      assert.equal(got.status, want, `${method} ${path}`);
      if (want === 405) assert.equal(got.headers.allow, 'GET, HEAD');
      if (want !== 200) assert.doesNotMatch(got.body.toString(), /someone|not for the network/);
    }
  });

  test('each browser gets the smallest copy it takes, and caches keep copies apart', async () => {
    const raw = readFileSync(join(site, list[wasm].file));
    const cases = [
      ['br, gzip, deflate', 'br'],
      ['gzip', 'gzip'],
      ['br;q=0, gzip', 'gzip'],
      ['gzip;q=1.0, br;q=0.5', 'br'],
      ['*', 'br'],
      ['', undefined],
      ['identity', undefined],
    ];
    for (const [accept, encoding] of cases) {
      const got = await get(port, wasm, { headers: { 'accept-encoding': accept } });
      assert.equal(got.status, 200, accept);
      assert.equal(got.headers['content-encoding'], encoding, `Accept-Encoding: ${accept}`);
      assert.equal(got.headers.vary, 'Accept-Encoding');
      assert.equal(got.headers['content-type'], 'application/wasm');
      assert.equal(Number(got.headers['content-length']), got.body.length);
      const body = encoding === 'br' ? brotliDecompressSync(got.body) : encoding === 'gzip' ? gunzipSync(got.body) : got.body;
      assert.ok(body.equals(raw), `the file itself (${accept})`);
    }
    const head = await get(port, '/index.html', { method: 'HEAD', headers: { 'accept-encoding': 'br' } });
    assert.equal(head.body.length, 0);
    assert.equal(Number(head.headers['content-length']), list['/index.html'].br);
  });

  test('hashed files are kept for good; the page is asked about again and answered briefly', async () => {
    const hashed = await get(port, wasm);
    assert.match(hashed.headers['cache-control'], /immutable/);
    assert.match(hashed.headers['cache-control'], /max-age=31536000/);
    for (const path of ['/index.html', '/sw.js']) {
      const first = await get(port, path, { headers: { 'accept-encoding': 'br' } });
      assert.equal(first.headers['cache-control'], 'no-cache', path);
      assert.ok(first.headers.etag && first.headers['last-modified'], path);
      const cases = [
        [{ 'if-none-match': first.headers.etag }, 304],
        [{ 'if-none-match': `W/${first.headers.etag}` }, 304],
        [{ 'if-none-match': '"something-else"' }, 200],
        [{ 'if-modified-since': first.headers['last-modified'] }, 304],
        [{ 'if-modified-since': 'Thu, 01 Jan 1970 00:00:00 GMT' }, 200],
        // another encoding is another copy
        [{ 'if-none-match': first.headers.etag, 'accept-encoding': 'gzip' }, 200],
      ];
      for (const [headers, want] of cases) {
        const again = await get(port, path, { headers: { 'accept-encoding': 'br', ...headers } });
        assert.equal(again.status, want, `${path} ${JSON.stringify(headers)}`);
        if (want === 304) assert.equal(again.body.length, 0);
      }
    }
  });

  test('a rebuild is served without a restart', async () => {
    const before = await get(port, '/index.html');
    const files = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8'));
    writeFileSync(join(site, 'new.txt'), 'new\n');
    files.files['/new.txt'] = { file: 'new.txt', type: 'text/plain', size: 4, hash: 'b'.repeat(64), immutable: false };
    writeFileSync(join(site, 'files.json'), JSON.stringify(files));
    const later = new Date(Date.now() + 5000);
    utimesSync(join(site, 'files.json'), later, later);
    assert.equal((await get(port, '/new.txt')).body.toString(), 'new\n');
    unlinkSync(join(site, 'new.txt'));
    assert.equal((await get(port, '/new.txt')).status, 404);
    assert.equal((await get(port, '/index.html')).body.length, before.body.length);
  });
});

describe('Serve.LargeFiles', () => {
  let dir, server, port;
  const SIZE = 24 << 20, COUNT = 6;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'coral-large-'));
    const files = {};
    for (let i = 0; i < COUNT; ++i) {
      writeFileSync(join(dir, `big${i}.data`), randomBytes(SIZE));
      files[`/big${i}.data`] = { file: `big${i}.data`, type: 'application/octet-stream', size: SIZE,
                                 hash: String(i).repeat(64), immutable: true };
    }
    writeFileSync(join(dir, 'files.json'), JSON.stringify({ files }));
    server = await serve(dir);
    port = server.address().port;
  });
  after(() => {
    server?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  test('large files stream from disk: whole, and the server holds none of them', async () => {
    const rss = process.memoryUsage().rss;
    for (let round = 0; round < 2; ++round)
      await Promise.all(Array.from({ length: COUNT }, (_, i) => new Promise((ok, fail) => {
        const req = request({ host: '127.0.0.1', port, path: `/big${i}.data`, headers: { 'accept-encoding': 'gzip, br' } }, (res) => {
          let got = 0;
          res.on('data', (c) => { got += c.length; });  // read and dropped, as a phone would keep it on disk
          res.on('end', () => {
            try {
              assert.equal(res.statusCode, 200);
              assert.equal(res.headers['content-encoding'], undefined, 'nothing compressed on the fly');
              assert.equal(got, SIZE);
              ok();
            } catch (e) { fail(e); }
          });
        });
        req.on('error', fail);
        req.end();
      })));
    // A server that kept what it read would hold all 144 MB now.
    const grown = (process.memoryUsage().rss - rss) / 1048576;
    assert.ok(grown < 64, `the server grew by ${grown.toFixed(0)} MB`);
  });
});

test('Serve.AcceptEncoding: q=0 refuses an encoding, * takes any', () => {
  const cases = [
    ['', { br: false, gzip: false, refusedIdentity: false }],
    ['gzip, deflate, br', { br: true, gzip: true, refusedIdentity: false }],
    ['BR;Q=0, GZIP', { br: false, gzip: true, refusedIdentity: false }],
    ['*;q=0', { br: false, gzip: false, refusedIdentity: true }],
    ['*, gzip;q=0', { br: true, gzip: false, refusedIdentity: false }],
    ['identity;q=0, gzip', { br: false, gzip: true, refusedIdentity: true }],
    ['gzip;q=0.000', { br: false, gzip: false, refusedIdentity: false }],
  ];
  for (const [header, want] of cases) assert.deepEqual(acceptedEncodings(header), want, header);
});
