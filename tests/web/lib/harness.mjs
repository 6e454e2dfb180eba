// What the browser tests share: pass/fail counting, a static server for the build, PNG pixels,
// Debian's chromium driven by playwright-core, the canvas's picture and points, a finger's
// slide, and waiting on the game's trace.
import { createServer } from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

// ---------------------------------------------------------------- checks
export const tally = { passes: 0, failures: 0 };
export function check(ok, what, detail = '') {
  if (ok) tally.passes++;
  else tally.failures++;
  console.log(`  ${ok ? 'ok  ' : 'FAIL'}  ${what}${!ok && detail ? ': ' + detail : ''}`);
}
export function finish() {
  console.log(`${tally.passes} passed, ${tally.failures} failed`);
  return tally.failures === 0 && tally.passes > 0;
}

// ---------------------------------------------------------------- a static server
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// Serves the build in `dir` on 127.0.0.1. While it runs, `server.site.dir` may name another build
// to serve in its place, and `server.site.online = false` drops every request (no network).
export function serve(dir) {
  const site = { dir: path.resolve(dir), online: true };
  const server = createServer(async (req, res) => {
    if (!site.online) {
      req.socket.destroy();
      return;
    }
    const root = site.dir;
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  server.site = site;
  server.goOffline = () => {
    site.online = false;
    server.closeAllConnections();
  };
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---------------------------------------------------------------- PNG pixels
// RGB(A) pixels of a PNG screenshot (8 bits, no interlace), rows top-down.
export function decodePng(buf) {
  let pos = 8;
  let width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      colorType = data[9];
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const bpp = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const px = Buffer.alloc(width * height * bpp);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? px[y * stride + x - bpp] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? px[(y - 1) * stride + x - bpp] : 0;
      let v = raw[y * (stride + 1) + 1 + x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, bpp, px };
}

// The share of pixels in a box (fractions of the picture, y down) that pass a test.
export function share(img, box, test) {
  let n = 0, hit = 0;
  for (let y = Math.floor(box.y0 * img.height); y < Math.floor(box.y1 * img.height); y++) {
    for (let x = Math.floor(box.x0 * img.width); x < Math.floor(box.x1 * img.width); x++) {
      const o = (y * img.width + x) * img.bpp;
      n++;
      if (test(img.px[o], img.px[o + 1], img.px[o + 2])) hit++;
    }
  }
  return n ? hit / n : 0;
}

// ---------------------------------------------------------------- the browser
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/install-deps installs it; or set CHROMIUM)');
}

// Headless chromium that draws WebGL2 in software.
function launchArgs() {
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}
export function launch() {
  return chromium.launch({ executablePath: chromiumPath(), args: launchArgs(), headless: true });
}

// A browser with a profile of its own on disk, as a person's is (a context of launch() is like a
// private window: no install, for one), with `contextOptions`; close() also removes the profile.
export async function launchWithProfile(contextOptions) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'game-browser-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath(), args: launchArgs(), headless: true, ...contextOptions,
  });
  const close = async () => {
    await context.close();
    await rm(dir, { recursive: true, force: true });
  };
  return { context, close };
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const desktop = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };

export async function waitFor(page, predicate, timeout, arg = null) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
    return true;
  } catch {
    return false;
  }
}

// Like waitFor, for a predicate that answers with a promise (the caches, the service worker):
// asks the page every 100 ms.
export async function waitForAsync(page, predicate, timeout, arg = null) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      if (await page.evaluate(predicate, arg)) return true;
    } catch {}  // a page between two documents
    if (Date.now() > end) return false;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// A page of the game with its errors collected; `ready` once the first frame has come.
// `initScript`, when given, runs in the page before the page's own scripts.
export async function openGame(browser, contextOptions, url, { initScript } = {}) {
  const context = await browser.newContext(contextOptions);
  return { context, ...(await openGameIn(context, url, { initScript })) };
}

// The same in a context already open (a browser with a profile of its own). `initScript` may also
// be a list of such scripts.
export async function openGameIn(context, url, { initScript } = {}) {
  for (const script of [initScript].flat()) {
    if (script) await context.addInitScript(script);
  }
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  await page.goto(url);
  const ready = await waitFor(page, () => window.gameReady === true, 30000);
  return { page, errors, ready };
}

// An init script: marks when the first frame came (window.firstFrameAt, in the page's own clock:
// milliseconds from its navigation).
export function markFirstFrame() {
  let ready = false;
  Object.defineProperty(window, 'gameReady', {
    configurable: true,
    get: () => ready,
    set: (v) => {
      if (v && !ready) window.firstFrameAt = performance.now();
      ready = v;
    },
  });
}

// The CSS point of the page at a fraction of the game's canvas (`at.x`, `at.y`, y down).
export async function cssPoint(page, at) {
  return page.evaluate(([fx, fy]) => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left + fx * r.width, y: r.top + fy * r.height };
  }, [at.x, at.y]);
}

// The picture of the canvas alone (the letterbox left out), saved to `file`.
export async function canvasShot(page, file) {
  const canvas = await page.$('#canvas');
  return decodePng(await canvas.screenshot({ path: file }));
}

// A finger slid over the page with CDP touch events (`cdp` from context.newCDPSession(page)): put
// down at `from`, held `hold` ms, then moved to `to` in `steps` even moves `pause` ms apart. The
// finger stays down until the returned lift() takes it off (a touchEnd with no points).
export async function touchSlide(cdp, page, from, to, { steps = 6, hold = 30, pause = 30 } = {}) {
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  await touch('touchStart', [{ x: from.x, y: from.y, id: 1 }]);
  for (let i = 1; i <= steps; i++) {
    await page.waitForTimeout(i === 1 ? hold : pause);
    const t = i / steps;
    await touch('touchMove', [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 }]);
  }
  return () => touch('touchEnd', []);
}

export const gameStates = (page) =>
  page.evaluate(() => window.gameTrace.filter((e) => e.event === 'state' && e.machine === 'GameMain').map((e) => e.to));

// Waits until the game flow has entered `state` (at least `times` times).
export const waitForState = (page, state, timeout, times = 1) =>
  waitFor(page, ([s, n]) => window.gameTrace.filter((e) =>
    e.event === 'state' && e.machine === 'GameMain' && e.to === s).length >= n, timeout, [state, times]);

// Serves the build, starts the browser and runs `body(browser, baseUrl)`; a throw counts as a
// failed check. Everything is shut down afterwards.
export async function withBrowser(buildDir, body) {
  const server = await serve(buildDir);
  const baseUrl = `http://127.0.0.1:${server.address().port}/`;
  let browser;
  try {
    browser = await launch();
    await body(browser, baseUrl);
  } catch (e) {
    check(false, 'the browser test ran to the end', e.stack || String(e));
  } finally {
    if (browser) await browser.close();
    server.close();
  }
}
