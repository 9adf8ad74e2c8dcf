// The offline copy of the game: installing caches the build's files under this build's version
// (web/assemble.sh writes it), the page and the game then come from that cache, and a new
// build's worker replaces the old copy, which the next visit uses.
const VERSION = '@BUILD_VERSION@';
const CACHE = 'brickhaul-' + VERSION;
const FILES = ['./', 'index.html', 'page.js', 'page.css', 'brickhaul.js', 'brickhaul.wasm',
  'brickhaul.data', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('brickhaul-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The address's options (?dev=1 ...) do not make another page.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, {ignoreSearch: true}))
    .then((hit) => hit || fetch(event.request)));
});
