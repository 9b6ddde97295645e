// The service worker: keeps the game's bundle so that after the first visit it starts with no
// network. Every request of the page's own goes to the network first (a new build shows at once
// when online) and its answer is kept; with no network the kept answer serves. The CJK fonts
// are kept the first time a language asks for them.
const BUILD = 'dev';  // replaced by the build's stamp (scripts/web/stamp.cmake)
const CACHE = 'driftholm-' + BUILD;
const BUNDLE = ['./', 'index.html', 'driftholm.js', 'driftholm.wasm', 'driftholm.data',
                'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(BUNDLE)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  // Earlier builds' caches go; the page is served from this one at once.
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('driftholm-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  // The page's reachability question goes to the network only (scripts/web/pre.js).
  if (request.method !== 'GET' || url.origin !== self.location.origin || url.searchParams.has('reachable')) {
    return;
  }
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || Response.error())));
});
