// Packs the game's files for the browser in two: the start pack, which the first frame waits
// for (what the loading and start screens draw), and the rest (map and level art, the level
// files, the other screens, music and effects), fetched while the player is on the start screen.
//
//   node web/pack.mjs START_PACK REST_PACK FROM@TO...
//
// FROM is a file or a folder of the source tree, TO where the game finds it (/assets/...).
// A pack is one file: the length of its index (4 bytes, little-endian), the index (JSON:
// [[path, offset, size], ...], offsets counted from the end of the index), then the files'
// bytes one after the other. The page writes them into the game's memory file system
// (web/coral.js).
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// Always in the start pack: what the game reads before its first frame whatever the screen
// (its tunables, the store's catalogue, the bold face). The start screens write in bold alone,
// and the regular face is opened only when a line asks for it, so it waits with the rest.
const START_ALWAYS = [/^\/assets\/config\//, /^\/assets\/store\//, /^\/assets\/fonts\/[^/]*-Bold\.ttf$/];
// The screens drawn before the rest has arrived: the start screen, and the spinner over the
// scene change that waits for the rest. Every picture they name comes with them.
export const START_SCREENS = ['StartScene', 'LoadingImage'];
const SKIP = /(^|\/)README\.md$/;

// FROM@TO entries -> Map of TO path -> source file, folders walked in name order.
export function collect(entries) {
  const files = new Map();
  const walk = (from, to) => {
    if (SKIP.test(to)) return;
    if (statSync(from).isDirectory()) {
      for (const name of readdirSync(from).sort()) walk(join(from, name), `${to}/${name}`);
    } else {
      files.set(to, from);
    }
  };
  for (const entry of entries) {
    const at = entry.lastIndexOf('@');
    if (at <= 0) throw new Error(`${entry}: expected FROM@TO`);
    walk(entry.slice(0, at), entry.slice(at + 1).replace(/\/+$/, ''));
  }
  return files;
}

// Every picture a screen template names ("art/UI/Loading.svg"), as resource paths.
export function picturesOf(template) {
  const found = new Set();
  const visit = (v) => {
    if (typeof v === 'string') { if (/^art\/.+\.(svg|png)$/.test(v)) found.add(v); }
    else if (Array.isArray(v)) v.forEach(visit);
    else if (v && typeof v === 'object') Object.values(v).forEach(visit);
  };
  visit(template);
  return [...found].sort();
}

// Splits the files (TO -> source) into the start pack's paths and the rest's.
export function split(files, screens = START_SCREENS) {
  const start = new Set([...files.keys()].filter((p) => START_ALWAYS.some((re) => re.test(p))));
  for (const screen of screens) {
    const path = `/assets/ui/${screen}.json`;
    if (!files.has(path)) throw new Error(`no screen ${path} among the packed files`);
    start.add(path);
    for (const picture of picturesOf(JSON.parse(readFileSync(files.get(path), 'utf8')))) {
      const at = `/assets/${picture}`;
      if (!files.has(at)) throw new Error(`${path} names ${picture}, which is not packed`);
      start.add(at);
      // small screens draw from the reduced set where it has the picture
      if (files.has(`/assets/360p/${picture}`)) start.add(`/assets/360p/${picture}`);
    }
  }
  const rest = [...files.keys()].filter((p) => !start.has(p));
  return { start: [...start].sort(), rest: rest.sort() };
}

export function pack(paths, files) {
  const index = [], parts = [];
  let offset = 0;
  for (const path of paths) {
    const bytes = readFileSync(files.get(path));
    index.push([path, offset, bytes.length]);
    parts.push(bytes);
    offset += bytes.length;
  }
  const head = Buffer.from(JSON.stringify(index));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(head.length);
  return Buffer.concat([length, head, ...parts]);
}

// The inverse, for tests: path -> bytes.
export function unpack(bytes) {
  const length = bytes.readUInt32LE(0);
  const index = JSON.parse(bytes.subarray(4, 4 + length).toString());
  const out = new Map();
  for (const [path, offset, size] of index) out.set(path, bytes.subarray(4 + length + offset, 4 + length + offset + size));
  return out;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [startOut, restOut, ...entries] = process.argv.slice(2);
  try {
    if (!restOut || !entries.length) throw new Error('usage: pack.mjs START_PACK REST_PACK FROM@TO...');
    for (const e of entries) if (!existsSync(e.slice(0, e.lastIndexOf('@')))) throw new Error(`${e}: no such file`);
    const files = collect(entries);
    const { start, rest } = split(files);
    const s = pack(start, files), r = pack(rest, files);
    writeFileSync(startOut, s);
    writeFileSync(restOut, r);
    console.log(`pack: start ${start.length} files, ${(s.length / 1024).toFixed(0)} kB; ` +
                `rest ${rest.length} files, ${(r.length / 1024).toFixed(0)} kB`);
  } catch (e) {
    console.error(`pack: ${e.message}`);
    process.exit(1);
  }
}
