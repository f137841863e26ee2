// The game's files in two packs (web/pack.mjs): which file goes in which, on a small folder made
// here, and the packs of the shipped assets as the build makes them.
//
//   node --test web/test/pack.test.mjs     (make test-serve; needs no browser build)
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { START_SCREENS, collect, pack, split, unpack } from '../pack.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

describe('Pack.Split', () => {
  let dir;
  const write = (path, text) => {
    mkdirSync(dirname(join(dir, path)), { recursive: true });
    writeFileSync(join(dir, path), text);
  };
  before(() => {
    dir = mkdtempSync(join(tmpdir(), 'coral-pack-'));
    write('assets/config/tunables.json', '{}');
    write('assets/store/catalogue.json', '{}');
    write('assets/fonts/Face-Bold.ttf', 'bold');
    write('assets/fonts/Face.ttf', 'regular');
    write('assets/ui/StartScene.json', JSON.stringify({ image: { picture: 'art/UI/Button.svg' },
      children: [{ sprite: { picture: 'art/Title.png' } }, { text: 'art/not a picture' }] }));
    write('assets/ui/LoadingImage.json', JSON.stringify({ image: { picture: 'art/UI/Loading.svg' } }));
    write('assets/ui/MapScene.json', JSON.stringify({ image: { picture: 'art/Map/Sea.svg' } }));
    for (const p of ['art/UI/Button.svg', 'art/Title.png', 'art/UI/Loading.svg', 'art/Map/Sea.svg', '360p/art/UI/Button.svg',
                     'Levels/1.json', 'sounds/music.ogg', 'art/README.md'])
      write(`assets/${p}`, p);
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  test('the start screens, the pictures they name (and their reduced copies), the bold face and what every screen needs start; the rest waits', () => {
    const files = collect([`${join(dir, 'assets')}@/assets`]);
    assert.ok(!files.has('/assets/art/README.md'), 'notes are not packed');
    const { start, rest } = split(files);
    assert.deepEqual(start, ['/assets/360p/art/UI/Button.svg', '/assets/art/Title.png', '/assets/art/UI/Button.svg',
                             '/assets/art/UI/Loading.svg', '/assets/config/tunables.json', '/assets/fonts/Face-Bold.ttf',
                             '/assets/store/catalogue.json', '/assets/ui/LoadingImage.json', '/assets/ui/StartScene.json']);
    assert.deepEqual(rest, ['/assets/Levels/1.json', '/assets/art/Map/Sea.svg', '/assets/fonts/Face.ttf', '/assets/sounds/music.ogg',
                            '/assets/ui/MapScene.json']);
  });

  test('a start screen that names a picture nobody packed, or is missing itself, stops the build', () => {
    const files = collect([`${join(dir, 'assets')}@/assets`]);
    files.delete('/assets/art/UI/Loading.svg');
    assert.throws(() => split(files), /LoadingImage\.json names art\/UI\/Loading\.svg/);
    assert.throws(() => split(files, ['Nowhere']), /no screen \/assets\/ui\/Nowhere\.json/);
  });

  test('a pack gives back every file exactly', () => {
    const files = collect([`${join(dir, 'assets')}@/assets`]);
    const paths = [...files.keys()];
    const back = unpack(pack(paths, files));
    assert.deepEqual([...back.keys()], paths);
    for (const path of paths) assert.ok(back.get(path).equals(readFileSync(files.get(path))), path);
  });
});

test('Pack.Shipped: every shipped file is in one pack, and the start pack holds what the start screens name', () => {
  const files = collect([`${join(ROOT, 'assets', 'art')}@/assets/art`, `${join(ROOT, 'assets', 'config')}@/assets/config`,
                         `${join(ROOT, 'assets', 'ui')}@/assets/ui`, `${join(ROOT, 'assets', 'Levels')}@/assets/Levels`,
                         `${join(ROOT, 'assets', 'sounds')}@/assets/sounds`, `${join(ROOT, 'assets', 'store')}@/assets/store`]);
  const { start, rest } = split(files);
  assert.equal(start.length + rest.length, files.size);
  for (const screen of START_SCREENS) assert.ok(start.includes(`/assets/ui/${screen}.json`), screen);
  assert.ok(start.includes('/assets/art/UI/Loading.svg'), 'the spinner that waits for the rest');
  assert.ok(rest.includes('/assets/ui/MapScene.json') && rest.some((p) => p.startsWith('/assets/Levels/')));
  assert.ok(!start.some((p) => p.startsWith('/assets/sounds/')), 'sound comes with the rest');
});
