// Serves the browser game: `node web/serve.mjs SITE_DIR [--host H] [--port P]`, where SITE_DIR
// is what web/stage.mjs laid out (build-web/site). Only the files its files.json lists are
// ever served, and only from inside SITE_DIR: a build folder holds much that is nobody's
// business (the build's cache, compile commands with the user's paths, libraries).
//
// Files go out as the build compressed them (brotli, else gzip, else as they are), streamed
// from disk: nothing is compressed or kept in memory here. Files with a hash in their name
// may be kept by a browser for good; the page and its service worker are asked about again
// each time (ETag, Last-Modified), which costs a few hundred bytes when nothing changed.
// With --host 0.0.0.0 a phone on the same network can open the game.
import { createReadStream } from 'node:fs';
import { lstat, readFile, realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import { join, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream';

const LIST = 'files.json';

// The encodings a request accepts, from its Accept-Encoding: q=0 refuses one, "*" stands for
// any not named.
export function acceptedEncodings(header) {
  const q = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const given = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    q.set(name, given === undefined ? 1 : Number(given.slice(2)) || 0);
  }
  const takes = (name) => (q.has(name) ? q.get(name) > 0 : (q.get('*') || 0) > 0);
  const identity = q.has('identity') ? q.get('identity') > 0 : !q.has('*') || q.get('*') > 0;
  return { br: takes('br'), gzip: takes('gzip'), refusedIdentity: !identity };
}

// The list the build wrote, read again whenever a rebuild changes it.
function listReader(root) {
  let cached = null;
  return async () => {
    const info = await stat(join(root, LIST));
    if (!cached || cached.mtimeMs !== info.mtimeMs) {
      const parsed = JSON.parse(await readFile(join(root, LIST), 'utf8'));
      if (!parsed || typeof parsed.files !== 'object') throw new Error(`${LIST} lists no files`);
      cached = { mtimeMs: info.mtimeMs, files: parsed.files };
    }
    return cached.files;
  };
}

// The file's real place when it is one inside root (a link may point within root, never out
// of it), else null.
async function inside(root, file) {
  let real;
  try {
    real = await realpath(file);
  } catch {
    return null;
  }
  if (!real.startsWith(root + sep)) return null;
  const info = await lstat(real);
  return info.isFile() ? { path: real, info } : null;
}

const httpDate = (ms) => new Date(Math.floor(ms / 1000) * 1000).toUTCString();

function answer(res, status, headers = {}, text = '') {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text),
                          'X-Content-Type-Options': 'nosniff', ...headers });
  res.end(text);
}

// The server for SITE_DIR; resolves once it listens (server.address().port is its port).
export async function serve(dir, { host = '127.0.0.1', port = 0, quiet = true } = {}) {
  const root = await realpath(resolve(dir));
  const files = listReader(root);
  await files();  // a folder with no list is refused now, not at the first request
  const log = quiet ? () => {} : (req, status, bytes) => console.log(`${req.method} ${req.url} ${status} ${bytes}`);

  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        answer(res, 405, { Allow: 'GET, HEAD' }, 'only GET and HEAD\n');
        return log(req, 405, 0);
      }
      let path;
      try {
        path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      } catch {
        answer(res, 400, {}, 'bad address\n');
        return log(req, 400, 0);
      }
      if (path.includes('\0') || path.includes('\\')) {
        answer(res, 400, {}, 'bad address\n');
        return log(req, 400, 0);
      }
      if (path.endsWith('/')) path += 'index.html';
      const list = await files();
      const entry = Object.hasOwn(list, path) ? list[path] : null;
      if (!entry) {
        answer(res, 404, {}, 'not found\n');
        return log(req, 404, 0);
      }
      // The variant to send: the smallest the browser takes.
      const accepts = acceptedEncodings(req.headers['accept-encoding']);
      const choices = [];
      if (accepts.br && entry.br) choices.push(['br', '.br']);
      if (accepts.gzip && entry.gz) choices.push(['gzip', '.gz']);
      if (!accepts.refusedIdentity || choices.length === 0) choices.push([null, '']);
      let found = null, encoding = null;
      for (const [name, suffix] of choices) {
        found = await inside(root, join(root, entry.file + suffix));
        if (found) { encoding = name; break; }
      }
      if (!found) {
        answer(res, 404, {}, 'not found\n');
        return log(req, 404, 0);
      }
      const etag = `"${entry.hash.slice(0, 32)}${encoding ? '-' + encoding : ''}"`;
      const headers = {
        'Content-Type': entry.type,
        'Cache-Control': entry.immutable ? 'public, max-age=31536000, immutable' : 'no-cache',
        ETag: etag,
        'Last-Modified': httpDate(found.info.mtimeMs),
        Vary: 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
        ...(encoding ? { 'Content-Encoding': encoding } : {}),
      };
      const match = req.headers['if-none-match'];
      const since = Date.parse(req.headers['if-modified-since'] || '');
      const fresh = match !== undefined
        ? match.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*')
        : !Number.isNaN(since) && Math.floor(found.info.mtimeMs / 1000) * 1000 <= since;
      if (fresh) {
        res.writeHead(304, headers);
        res.end();
        return log(req, 304, 0);
      }
      headers['Content-Length'] = found.info.size;
      if (req.method === 'HEAD') {
        res.writeHead(200, headers);
        res.end();
        return log(req, 200, 0);
      }
      const stream = createReadStream(found.path);
      stream.once('open', () => res.writeHead(200, headers));
      pipeline(stream, res, (err) => {
        // Once the head is out a failure can only cut the answer short.
        if (err && !res.headersSent) answer(res, 404, {}, 'not found\n');
        else if (err) res.destroy();
        log(req, err ? `cut (${err.code || err.message})` : 200, found.info.size);
      });
    } catch (e) {
      if (!quiet) console.error(`serve: ${req.url}: ${e.message}`);
      if (!res.headersSent) answer(res, 500, {}, 'server error\n');
      else res.destroy();
    }
  });
  await new Promise((ok, fail) => { server.once('error', fail); server.listen(port, host, ok); });
  return server;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const argv = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = argv.indexOf(name);
    return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
  };
  const dir = argv[0] && !argv[0].startsWith('--') ? argv[0] : 'build-web/site';
  const host = opt('--host', '0.0.0.0');
  const port = Number(opt('--port', '8080'));
  let server;
  try {
    server = await serve(dir, { host, port, quiet: false });
  } catch (e) {
    console.error(`serve: ${dir}: ${e.code === 'ENOENT' ? `no ${LIST} (make web lays it out)` : e.message}`);
    process.exit(2);
  }
  const got = server.address().port;
  console.log(`Coral Rush: serving ${dir} on port ${got}`);
  if (host === '0.0.0.0')
    for (const list of Object.values(networkInterfaces()))
      for (const a of list || [])
        if (a.family === 'IPv4' && !a.internal) console.log(`  open http://${a.address}:${got}/ on a phone on this network`);
  console.log(`  open http://localhost:${got}/ here`);
}
