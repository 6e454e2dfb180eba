// The game's service worker: it keeps one build's files in a cache of that build's own and serves
// the game from there, so that a start needs no network.
//
// BUILD is written by the build (scripts/package-web.mjs): the build's version and, for each of
// its files, the SHA-256 of the file's bytes. The files other than the page itself and its
// manifest are named by their content, so a host never mixes two builds under one name; and every
// file is checked against its hash before it is kept, so that nothing stale from a cache on the
// way joins the set.
//
// A new build is a new sw.js: the browser installs it beside the running one, it keeps its own set
// and takes over at once, and the caches of older builds go. The page running keeps what it
// already loaded; the next start is the new build's.
'use strict';

const BUILD = { version: 'dev', files: {} };
const PREFIX = 'game-';
const CACHE = PREFIX + BUILD.version;
const PAGE = 'index.html';

const scope = () => self.registration.scope;
const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// One file fetched and checked: the files named by their content may come from the browser's
// cache, the page and the manifest come from the host.
async function fetchChecked(name, hash) {
  const named = /\.[0-9a-f]{10}\.[a-z0-9]+$/.test(name);
  const response = await fetch(new Request(new URL(name, scope()), { cache: named ? 'default' : 'no-cache' }));
  if (!response.ok) throw new Error(`${name}: the host answered ${response.status}`);
  const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (digest !== hash) throw new Error(`${name} is not the file of build ${BUILD.version}`);
  return response;
}

async function keepBuild() {
  const cache = await caches.open(CACHE);
  try {
    const names = Object.keys(BUILD.files);
    const responses = await Promise.all(names.map((name) => fetchChecked(name, BUILD.files[name])));
    await Promise.all(names.map((name, i) => cache.put(new URL(name, scope()), responses[i])));
  } catch (e) {
    // A set cut short is no set: the build before goes on serving.
    await caches.delete(CACHE);
    throw e;
  }
}

self.addEventListener('install', (event) => {
  if (BUILD.version === 'dev') return;  // the page's sources, not a build
  event.waitUntil(keepBuild().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    }
    await self.clients.claim();
  })());
});

// What the cache has for a request: the page for a start at the scope (whatever its address asks
// for, ?autoplay=1 and the like), else the very file.
async function fromCache(request) {
  const cache = await caches.open(CACHE);
  if (request.mode === 'navigate') {
    const url = new URL(request.url);
    const path = url.pathname.slice(new URL(scope()).pathname.length);
    if (path !== '' && path !== PAGE) return undefined;
    return cache.match(new URL(PAGE, scope()));
  }
  return cache.match(request, { ignoreSearch: false });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fromCache(request).then((kept) => kept || fetch(request)));
});
