// Browser test of the canvas's buttons: the title overlay is one full-screen button, and pressing
// it starts play, with a finger on a phone and with the mouse on a desktop. Also checks the
// title's look in the browser's own picture (its name's warm letters and the prompt).
// usage: node tests/web/ui_buttons.mjs BUILD_DIR     (exit status 0 when every check passed)
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.env.WEB_TEST_OUT || path.join(buildDir, '..', 'web-test'));

let failures = 0;
let passes = 0;
function check(ok, what, detail = '') {
  if (ok) passes++;
  else failures++;
  console.log(`  ${ok ? 'ok  ' : 'FAIL'}  ${what}${!ok && detail ? ': ' + detail : ''}`);
}

function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir)) return res.writeHead(403).end();
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// RGB(A) pixels of a PNG screenshot (8 bits, no interlace).
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, colorType = 0;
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
function share(img, box, test) {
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

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/install-deps installs it)');
}

const gameStates = (page) =>
  page.evaluate(() => window.gameTrace.filter((e) => e.event === 'state' && e.machine === 'GameMain').map((e) => e.to));

async function waitFor(page, predicate, timeout) {
  try {
    await page.waitForFunction(predicate, null, { timeout, polling: 50 });
    return true;
  } catch {
    return false;
  }
}

async function open(browser, options, label) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.goto(baseUrl);
  const ready = await waitFor(page, () => window.gameReady === true, 30000);
  check(ready, `${label}: the game starts`);
  // Wait for the title: the opening fade has run and the flow waits on the title.
  const titled = ready && (await waitFor(page, () => window.gameTrace.some((e) =>
    e.event === 'state' && e.machine === 'GameMain' && e.to === 'Title'), 10000));
  check(titled, `${label}: the title is up`);
  await page.waitForTimeout(300);
  return { context, page, errors, ok: ready && titled };
}

async function phone(browser) {
  console.log('phone: a finger on the title button');
  const { context, page, errors, ok } = await open(
    browser, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    'phone');
  if (!ok) return context.close();
  await mkdir(outDir, { recursive: true });
  const img = decodePng(await page.screenshot({ path: path.join(outDir, 'ui_title_phone.png') }));
  const warm = share(img, { x0: 0.05, x1: 0.95, y0: 0.2, y1: 0.38 }, (r, g, b) => r > 220 && g > 90 && b < 140);
  check(warm > 0.15, 'the title shows its name in warm letters', `${(warm * 100).toFixed(1)}%`);
  const prompt = share(img, { x0: 0.25, x1: 0.75, y0: 0.77, y1: 0.83 }, (r, g, b) => r > 235 && g > 225 && b > 205);
  check(prompt > 0.05, 'and the prompt near the bottom', `${(prompt * 100).toFixed(1)}%`);

  check(!(await gameStates(page)).includes('Game'), 'play has not started before the tap');
  await page.touchscreen.tap(195, 600);
  const started = await waitFor(page, () => window.gameTrace.some((e) =>
    e.event === 'state' && e.machine === 'GameMain' && e.to === 'Game'), 5000);
  check(started, 'a touch tap on the title button starts play', (await gameStates(page)).join(' > '));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function desktop(browser) {
  console.log('desktop: the mouse on the title button');
  const { context, page, errors, ok } = await open(
    browser, { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 }, 'desktop');
  if (!ok) return context.close();
  // A press that is dragged off the canvas and released there is no click.
  await page.mouse.move(640, 360);
  await page.mouse.down();
  await page.waitForTimeout(100);
  await page.mouse.move(100, 360, { steps: 4 });  // the letterbox, outside the game
  await page.waitForTimeout(100);
  await page.mouse.up();
  await page.waitForTimeout(1500);
  const early = await gameStates(page);
  check(!early.includes('Game'), 'a press released outside the button does not start play', early.join(' > '));
  await page.mouse.click(640, 400, { delay: 80 });
  const started = await waitFor(page, () => window.gameTrace.some((e) =>
    e.event === 'state' && e.machine === 'GameMain' && e.to === 'Game'), 5000);
  check(started, 'a mouse click on the title button starts play', (await gameStates(page)).join(' > '));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

let baseUrl = '';
const server = await serve(buildDir);
baseUrl = `http://127.0.0.1:${server.address().port}/`;
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
let browser;
try {
  browser = await chromium.launch({ executablePath: chromiumPath(), args, headless: true });
  await phone(browser);
  await desktop(browser);
} catch (e) {
  check(false, 'the browser test ran to the end', e.stack || String(e));
} finally {
  if (browser) await browser.close();
  server.close();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures === 0 && passes > 0 ? 0 : 1);
