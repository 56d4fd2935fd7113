// Finishes the browser build in the folder given: the app manifest with its icons, the offline
// cache's service worker listing every file (its name changes with their contents, so a new build
// replaces the old cache), and the manifest's link in the page.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const out = process.argv[2];
if (!out) throw new Error('usage: node web-manifest.mjs BUILD_WEB_DIR');

const manifest = {
  name: '天空之城',
  short_name: '天空之城',
  lang: 'zh-CN',
  start_url: './',
  scope: './',
  display: 'standalone',
  orientation: 'portrait',
  background_color: '#6fb6f0',
  theme_color: '#6fb6f0',
  icons: [
    { src: 'icons/icon-192.png', sizes: '192x192', type: 'image/png' },
    { src: 'icons/icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any maskable' },
  ],
};
fs.writeFileSync(path.join(out, 'manifest.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');

const page = path.join(out, 'index.html');
const html = fs.readFileSync(page, 'utf8');
if (!html.includes('rel="manifest"'))
  fs.writeFileSync(page, html.replace('<title>', '<link rel="manifest" href="manifest.webmanifest">\n  <title>'));

const files = [];
(function walk(dir) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else if (e.name !== 'sw.js' && !e.name.endsWith('.md') && e.name !== 'LICENSE') files.push(path.relative(out, p));
  }
})(out);
files.sort();
const hash = crypto.createHash('sha256');
for (const f of files) hash.update(f).update(fs.readFileSync(path.join(out, f)));
const version = hash.digest('hex').slice(0, 16);
const list = ['./', ...files.map((f) => './' + f.split(path.sep).join('/'))];

fs.writeFileSync(path.join(out, 'sw.js'), `// The offline cache: every file of the game is kept at the first visit, and answers come from
// it first, so the game then starts with no network. Made by the build; do not edit.
const CACHE = 'skycity-${version}';
const FILES = ${JSON.stringify(list, null, 2)};

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('skycity-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(CACHE).then((c) => c.match(e.request, { ignoreSearch: true })
    .then((hit) => hit || fetch(e.request))));
});
`);
// The download: the bytes of every file the offline cache keeps, and of the service worker, each
// gzipped on its own as a web server sends it (the licence texts beside them are never fetched).
let raw = 0;
let gz = 0;
for (const f of [...files, 'sw.js']) {
  const b = fs.readFileSync(path.join(out, f));
  raw += b.length;
  gz += zlib.gzipSync(b, { level: 9 }).length;
}
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
console.log(`web build ${version}: ${files.length} files; the download ${kb(raw)} (${raw} bytes), ${kb(gz)} gzip (${gz} bytes)`);
