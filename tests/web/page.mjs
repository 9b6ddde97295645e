// What the web test and the web benchmark share: a static server for build-web/ on this
// machine's loopback, Chromium from the system (found on PATH or named by $CHROMIUM) driven
// through Playwright, the page's hooks, touches sent as the browser's own touch events, and
// reading a screenshot's pixels.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { delimiter, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

export const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const webDir = resolve(process.env.WEB_BUILD_DIR || join(root, 'build-web'));

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.ttf': 'font/ttf', '.ttc': 'font/collection',
};

// Serves `dir` on 127.0.0.1 at a free port; counts the requests per path.
export async function serve(dir = webDir) {
  const requests = new Map();
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    requests.set(path, (requests.get(path) || 0) + 1);
    const file = normalize(join(dir, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(dir + sep)) { res.writeHead(403).end(); return; }
    try {
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-cache' });
      res.end(await readFile(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests,
           close: () => new Promise((ok) => server.close(ok)) };
}

// The system's Chromium: $CHROMIUM, else the first of its usual names on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium (make web-setup) or set CHROMIUM');
}

export async function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    // Chromium reaches for its own services at start; this machine's network is closed to them.
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// A phone: portrait, touch, twice the pixels.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// Opens the page and waits until the game runs its frames; the page's console is kept in `log`.
export async function openGame(context, url, log = []) {
  const page = await context.newPage();
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => {
    try { return window.driftholm && window.driftholm.dump().frame > 5; } catch { return false; }
  }, null, { timeout: 60000, polling: 250 });
  return page;
}

export const dump = (page) => page.evaluate(() => window.driftholm.dump());

// Waits until `test(dump)` holds; returns that dump.
export async function waitForDump(page, test, what, timeout = 30000) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await dump(page);
    if (test(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; last dump: ${JSON.stringify(last).slice(0, 1500)}`);
}

// Touches as a phone sends them (the browser's touchstart/touchmove/touchend), through the
// DevTools protocol: `points` are [{x, y, id}] in CSS pixels, the fingers down after the event.
export async function touchSession(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id ?? 0, radiusX: 4, radiusY: 4, force: 1 })),
  });
  return {
    start: (points) => send('touchStart', points),
    move: (points) => send('touchMove', points),
    // Lifts fingers: `points` are those still down after (none when the last one lifts).
    end: (points) => (points.length ? send('touchMove', points) : send('touchEnd', [])),
  };
}

// Taps the centre of the widget at a scene path with one finger.
export async function tapWidget(page, path) {
  const rect = await page.evaluate((p) => window.driftholm.widgetRect(p), path);
  if (!rect || !rect.active) throw new Error(`no active widget at ${path}`);
  await page.touchscreen.tap(rect.left + rect.width / 2, rect.top + rect.height / 2);
  return rect;
}

// Taps a widget until `test(dump)` holds, as a player taps again when nothing happened (the
// widget may still be coming on screen, or the page changing its size); at most three taps.
export async function tapUntil(page, path, test, what) {
  for (let tap = 1; ; ++tap) {
    await tapWidget(page, path);
    try {
      return await waitForDump(page, test, what, 5000);
    } catch (error) {
      if (tap === 3) throw error;
    }
  }
}

// The RGBA pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced).
export function decodePng(buffer) {
  const width = buffer.readUInt32BE(16);
  const height = buffer.readUInt32BE(20);
  const channels = { 2: 3, 6: 4 }[buffer[25]];
  if (buffer[24] !== 8 || !channels || buffer[28] !== 0) throw new Error('unexpected PNG format');
  const parts = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString('latin1', at + 4, at + 8);
    if (kind === 'IDAT') parts.push(buffer.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k) out[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    }
    previous = line;
  }
  return { width, height, rgba: out };
}

// How many distinct colours (to 4 bits a channel) a picture shows: a blank canvas shows one.
export function colourCount(png) {
  const seen = new Set();
  const { rgba } = decodePng(png);
  for (let i = 0; i < rgba.length; i += 4) {
    seen.add(((rgba[i] >> 4) << 8) | ((rgba[i + 1] >> 4) << 4) | (rgba[i + 2] >> 4));
  }
  return seen.size;
}
