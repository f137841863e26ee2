// The game's service worker: keeps this build's files so the game starts with no network (on
// a train, in a tunnel). The build fills in the list and the version (web/stage.mjs).
//
// The page is asked of the network first, so a new build reaches the player on the next
// visit, and taken from the kept copy when the network does not answer; every other file has
// its content's hash in its name, so a kept copy is always the right one.
'use strict';
const FILES = /*FILES*/[];
const VERSION = '/*VERSION*/';
const CACHE = 'coral-rush-' + VERSION;
const PAGE = new URL('./index.html', self.registration.scope).href;
const KEPT = new Set(FILES.map((f) => new URL(f, self.registration.scope).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  // Older builds' copies go once this one is in charge.
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('coral-rush-') && n !== CACHE).map((n) => caches.delete(n)))));
});

// A network that neither answers nor fails (a weak signal) must not keep the game from
// starting: after this long the kept page is taken.
const PATIENCE_MS = 4000;

async function page(request) {
  const network = fetch(request).then((answer) => {
    if (!answer.ok) throw new Error('status ' + answer.status);
    return answer;
  });
  network.catch(() => {});  // once the kept page went out, a late failure is nobody's
  const kept = () => caches.match(PAGE, { cacheName: CACHE });
  const slow = new Promise((ok) => setTimeout(() => ok('slow'), PATIENCE_MS));
  try {
    const first = await Promise.race([network, slow]);
    if (first !== 'slow') return first;
    return (await kept()) || (await network);
  } catch (e) {
    const copy = await kept();
    if (copy) return copy;
    throw e;
  }
}

async function kept(request) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(request);
  if (hit) return hit;
  const answer = await fetch(request);
  if (answer.ok) cache.put(request, answer.clone());
  return answer;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  if (request.mode === 'navigate' || url.href === PAGE || url.href === new URL('./', self.registration.scope).href)
    event.respondWith(page(request));
  else if (KEPT.has(url.href))
    event.respondWith(kept(request));
});
