// Lays out what the server hands to a browser, from the browser build's folder:
//
//   node web/stage.mjs BUILD_DIR      writes BUILD_DIR/site/ and BUILD_DIR/site/files.json
//
// Every file but the page itself (which holds the page's script, web/coral.js) and its service
// worker gets its content's hash in its name, so a browser may keep it for good and a new
// build is never mixed with an old one. Text and
// the game's code and data are compressed here, once, with brotli and gzip, so the server
// never compresses anything while a player waits. files.json is the list of what may be
// served: nothing else in the build folder ever is.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));

export const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};
// PNG is compressed already.
const COMPRESS = new Set(['.html', '.js', '.json', '.webmanifest', '.wasm', '.data']);

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex');
export const hashedName = (name, hash) => {
  const ext = extname(name);
  return `${name.slice(0, name.length - ext.length)}.${hash.slice(0, 12)}${ext}`;
};

// The game's files as the build makes them (the packs by web/pack.mjs).
export const GAME_FILES = ['coral-rush.js', 'coral-rush.wasm', 'coral-rush-start.data', 'coral-rush-rest.data'];

// What the build made (GAME_FILES in BUILD_DIR) and the page's own files in
// web/ -> BUILD_DIR/site. Returns the list written to files.json.
export function stage(buildDir, { web = here } = {}) {
  const build = resolve(buildDir);
  const site = join(build, 'site');
  rmSync(site, { recursive: true, force: true });
  mkdirSync(join(site, 'icons'), { recursive: true });

  const list = {};  // URL path -> entry
  const renames = {};  // name the page uses -> its hashed name
  const put = (urlPath, bytes, { immutable }) => {
    const file = urlPath.slice(1);
    mkdirSync(dirname(join(site, file)), { recursive: true });
    writeFileSync(join(site, file), bytes);
    const ext = extname(file);
    const entry = { file, type: TYPES[ext] || 'application/octet-stream', size: bytes.length,
                    hash: hashOf(bytes), immutable };
    if (COMPRESS.has(ext)) {
      // The best brotli has, whatever the wait here: on a phone's network the .wasm alone
      // comes 0.1 MB smaller than at quality 9.
      const br = brotliCompressSync(bytes, { params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
      const gz = gzipSync(bytes, { level: 9 });
      // Only a variant that is smaller is worth its Content-Encoding.
      if (br.length < bytes.length) { writeFileSync(join(site, file + '.br'), br); entry.br = br.length; }
      if (gz.length < bytes.length) { writeFileSync(join(site, file + '.gz'), gz); entry.gz = gz.length; }
    }
    list[urlPath] = entry;
    return entry;
  };
  const putHashed = (name, bytes) => {
    const to = hashedName(name, hashOf(bytes));
    renames[name] = to;
    put('/' + to, bytes, { immutable: true });
    return to;
  };

  for (const name of GAME_FILES) {
    const from = join(build, name);
    if (!existsSync(from)) throw new Error(`${from} is missing: build the game first`);
    putHashed(name, readFileSync(from));
  }
  for (const icon of readdirSync(join(web, 'icons')).filter((f) => f.endsWith('.png')).sort())
    putHashed('icons/' + icon, readFileSync(join(web, 'icons', icon)));

  // The manifest names icons by their hashed names; the page names the manifest by its own.
  const manifest = JSON.parse(readFileSync(join(web, 'manifest.webmanifest'), 'utf8'));
  for (const icon of manifest.icons || []) {
    if (!renames[icon.src]) throw new Error(`manifest.webmanifest: no icon ${icon.src} in web/icons`);
    icon.src = renames[icon.src];
  }
  putHashed('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 1) + '\n'));

  // The page: every attribute naming one of the files above names its hashed copy instead.
  let page = readFileSync(join(web, 'index.html'), 'utf8');
  page = page.replace(/(\b(?:src|href|data-[a-z]+)=")([^"]+)(")/g,
                      (all, a, name, b) => (renames[name] ? a + renames[name] + b : all));
  // and the loading bar learns how many bytes it waits for: each file's size and what it
  // takes on the wire.
  const sizes = {};
  for (const name of GAME_FILES.slice(1)) {
    const e = list['/' + renames[name]];
    sizes[renames[name]] = [e.size, e.br ?? e.gz ?? e.size];
  }
  page = page.replace("data-sizes='{}'", `data-sizes='${JSON.stringify(sizes)}'`);
  // The page's script goes inside it: one round trip less before the game's files are asked
  // for (a fifth of a second on a phone's network).
  const script = readFileSync(join(web, 'coral.js'), 'utf8');
  if (/<\/script/i.test(script)) throw new Error('coral.js: "</script" cannot stand inside the page');
  const tag = /<script src="coral\.js"([^>]*)><\/script>/;
  if (!tag.test(page)) throw new Error('index.html: no <script src="coral.js"> to fill in');
  page = page.replace(tag, (all, attributes) => `<script${attributes}>\n${script}</script>`);
  put('/index.html', Buffer.from(page), { immutable: false });

  // The service worker keeps exactly this build's files; its text changes with any of them,
  // which is how a browser learns there is a new build.
  const keep = Object.keys(list).sort();
  const version = hashOf(keep.map((p) => p + list[p].hash).join('\n')).slice(0, 16);
  const worker = readFileSync(join(web, 'sw.js'), 'utf8')
    .replace('/*FILES*/[]', JSON.stringify(keep.map((p) => '.' + p)))
    .replace("'/*VERSION*/'", JSON.stringify(version));
  put('/sw.js', Buffer.from(worker), { immutable: false });

  writeFileSync(join(site, 'files.json'), JSON.stringify({ version, files: list }, null, 1) + '\n');
  return list;
}

// Sizes as they go over the wire (brotli where there is one), for the build's log.
function summary(list) {
  let raw = 0, sent = 0;
  for (const e of Object.values(list)) { raw += e.size; sent += e.br ?? e.gz ?? e.size; }
  return `${Object.keys(list).length} files, ${(raw / 1048576).toFixed(2)} MB, ` +
         `${(sent / 1048576).toFixed(2)} MB compressed`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const dir = process.argv[2] || 'build-web';
  try {
    const list = stage(dir);
    console.log(`stage: ${join(dir, 'site')}: ${summary(list)}`);
  } catch (e) {
    console.error(`stage: ${e.message}`);
    process.exit(1);
  }
}
