// Serves the browser build's folder: `node web/serve.mjs DIR [--host H] [--port P]`.
// Files go out gzip-compressed when the browser takes it (the .wasm and the packaged assets
// shrink to about half). With --host 0.0.0.0 a phone on the same network can open the game.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// The server for DIR; resolves once it listens, with the port it got.
export async function serve(dir, { host = '127.0.0.1', port = 0, quiet = true } = {}) {
  const root = resolve(dir);
  const cache = new Map();  // path -> { mtimeMs, raw, gz }
  const server = createServer(async (req, res) => {
    try {
      let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error(), { code: 'ENOENT' });
      const info = await stat(file);
      let entry = cache.get(file);
      if (!entry || entry.mtimeMs !== info.mtimeMs) {
        const raw = await readFile(file);
        entry = { mtimeMs: info.mtimeMs, raw, gz: gzipSync(raw, { level: 6 }) };
        cache.set(file, entry);
      }
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && entry.gz.length < entry.raw.length;
      const body = gzip ? entry.gz : entry.raw;
      res.writeHead(200, {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        ...(gzip ? { 'Content-Encoding': 'gzip' } : {}),
      });
      res.end(req.method === 'HEAD' ? undefined : body);
      if (!quiet) console.log(`${req.method} ${path} ${body.length}`);
    } catch (e) {
      res.writeHead(e.code === 'ENOENT' || e.code === 'EISDIR' ? 404 : 500);
      res.end();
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
  const dir = argv[0] && !argv[0].startsWith('--') ? argv[0] : 'build-web';
  const host = opt('--host', '0.0.0.0');
  const port = Number(opt('--port', '8080'));
  try {
    await stat(join(dir, 'index.html'));
  } catch {
    console.error(`serve: ${dir}/index.html is missing (make web builds it)`);
    process.exit(2);
  }
  const server = await serve(dir, { host, port, quiet: false });
  const got = server.address().port;
  console.log(`Coral Rush: serving ${dir} on port ${got}`);
  if (host === '0.0.0.0')
    for (const list of Object.values(networkInterfaces()))
      for (const a of list || [])
        if (a.family === 'IPv4' && !a.internal) console.log(`  open http://${a.address}:${got}/ on a phone on this network`);
  console.log(`  open http://localhost:${got}/ here`);
}
