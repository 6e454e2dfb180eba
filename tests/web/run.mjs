// Browser test of the web build: serves it on 127.0.0.1, opens it in Debian's headless chromium
// as a phone (touch, pixel ratio 3) and as a desktop (mouse), and checks that
//   - the first frame comes and the loading indicator goes,
//   - the screenshot is the game's picture, not a blank page,
//   - a touch tap, a touch drag and a mouse click reach the game's primary pointer with the right
//     positions (read from the game's trace that the page keeps in window.gameTrace).
// Then runs the other browser tests in this folder (tests/web/*.mjs).
// usage: node tests/web/run.mjs BUILD_DIR     (exit status 0 when every check passed)
import { readdir, mkdir, writeFile } from 'node:fs/promises';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import {
  check, decodePng, desktop, openGame, phone, tally, touchSlide, waitFor, withBrowser,
} from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.env.WEB_TEST_OUT || path.join(buildDir, '..', 'web-test'));

// Colour variety of a picture: distinct colours (16 levels a channel) and the share of the most
// common one.
function variety(img) {
  const counts = new Map();
  const n = img.width * img.height;
  for (let i = 0; i < n; i++) {
    const o = i * img.bpp;
    const key = (img.px[o] >> 4) * 256 + (img.px[o + 1] >> 4) * 16 + (img.px[o + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  let top = 0;
  for (const c of counts.values()) top = Math.max(top, c);
  return { colours: counts.size, topShare: top / n };
}

// ---------------------------------------------------------------- the browser
const pointerEvents = (trace) => trace.filter((e) => e.event === 'pointer');

async function waitForTrace(page, predicate, what, timeout = 10000) {
  const ok = await waitFor(page, predicate, timeout);
  if (!ok) check(false, what, 'timed out');
  return ok;
}

async function open(browser, contextOptions, label) {
  const game = await openGame(browser, contextOptions, baseUrl);
  if (!game.ready) check(false, `${label}: the first frame`, 'timed out');
  return game;
}

// Screen pixels of the game (y up) for a CSS point on the canvas.
async function toGamePixels(page, x, y) {
  return page.evaluate(([cx, cy]) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { x: ((cx - r.left) * c.width) / r.width, y: c.height - ((cy - r.top) * c.height) / r.height };
  }, [x, y]);
}

const near = (a, b, tol = 3) => Math.abs(a.x - b.x) <= tol && Math.abs(a.y - b.y) <= tol;

async function phoneChecks(browser) {
  console.log('phone (touch, pixel ratio 3)');
  const { context, page, errors, ready } = await open(browser, phone, 'phone');
  if (!ready) return context.close();
  // Let the opening fade finish before looking.
  await page.waitForTimeout(2500);
  const hidden = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).opacity);
  check(Number(hidden) === 0, 'the loading indicator is gone after the first frame', `opacity ${hidden}`);
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight };
  });
  check(size.cssW === 390 && size.cssH === 844, 'the canvas fills the portrait page', JSON.stringify(size));
  check(size.w === 780 && size.h === 1688, 'the canvas has the pixel ratio, capped at 2', JSON.stringify(size));

  await mkdir(outDir, { recursive: true });
  const shot = await page.screenshot({ path: path.join(outDir, 'phone.png') });
  const img = decodePng(shot);
  const v = variety(img);
  check(v.colours >= 40 && v.topShare < 0.8, 'the screenshot is the game, not a blank page',
        `${v.colours} colours, the commonest covers ${(v.topShare * 100).toFixed(0)}%`);
  const trace = await page.evaluate(() => window.gameTrace);
  check(trace.some((e) => e.event === 'scene' && e.name === 'MainScene'), 'the trace shows "MainScene" loaded');

  // A tap.
  const before = pointerEvents(trace).length;
  await page.touchscreen.tap(200, 500);
  await waitForTrace(page, (n) => window.gameTrace.filter((e) => e.event === 'pointer').length >= 2, 'the tap in the trace');
  let events = pointerEvents(await page.evaluate(() => window.gameTrace)).slice(before);
  const tapAt = await toGamePixels(page, 200, 500);
  check(events.length === 2 && events[0].phase === 'down' && events[1].phase === 'up',
        'a tap is one press and one release of the primary pointer', JSON.stringify(events));
  check(events.length >= 1 && near(events[0], tapAt), 'the tap is where the finger touched (screen pixels, y up)',
        `${JSON.stringify(events[0])} vs ${JSON.stringify(tapAt)}`);

  // A drag with a CDP touch sequence (start, moves, end with no points).
  const cdp = await context.newCDPSession(page);
  const start = { x: 120, y: 600 }, end = { x: 280, y: 380 };
  const n0 = pointerEvents(await page.evaluate(() => window.gameTrace)).length;
  const lift = await touchSlide(cdp, page, start, end, { steps: 8, hold: 100, pause: 20 });
  await page.waitForTimeout(20);
  // A second finger during the drag is not the primary pointer.
  await cdp.send('Input.dispatchTouchEvent', {
    type: 'touchStart', touchPoints: [{ ...end, id: 1 }, { x: 50, y: 50, id: 2 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ ...end, id: 1 }] });
  await lift();
  await page.waitForTimeout(200);
  events = pointerEvents(await page.evaluate(() => window.gameTrace)).slice(n0);
  const phases = events.map((e) => e.phase);
  const startAt = await toGamePixels(page, start.x, start.y);
  const endAt = await toGamePixels(page, end.x, end.y);
  check(phases[0] === 'down' && phases[phases.length - 1] === 'up' &&
        phases.filter((p) => p === 'move').length >= 4 && phases.filter((p) => p === 'down').length === 1,
        'a drag is a press, moves and one release', phases.join(','));
  check(events.length > 0 && near(events[0], startAt), 'the drag starts where the finger went down',
        `${JSON.stringify(events[0])} vs ${JSON.stringify(startAt)}`);
  const lastMove = events.filter((e) => e.phase === 'move').pop();
  check(lastMove && near(lastMove, endAt), 'the drag ends where the finger stopped',
        `${JSON.stringify(lastMove)} vs ${JSON.stringify(endAt)}`);
  const ys = events.filter((e) => e.phase === 'move').map((e) => e.y);
  check(ys.every((y, i) => i === 0 || y >= ys[i - 1]), 'moving the finger up the screen raises y');

  // Hidden, the game stops stepping; shown again, it goes on.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await page.waitForTimeout(100);
  const hiddenAt = await page.evaluate(() => window.gameFrames);
  await page.waitForTimeout(600);
  const hiddenLater = await page.evaluate(() => window.gameFrames);
  check(hiddenLater === hiddenAt, 'the game pauses while the page is hidden', `${hiddenAt} -> ${hiddenLater} frames`);
  await setHidden(false);
  await page.waitForTimeout(600);
  const shownLater = await page.evaluate(() => window.gameFrames);
  check(shownLater > hiddenLater + 5, 'and goes on when it is shown again', `${hiddenLater} -> ${shownLater} frames`);
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function desktopChecks(browser) {
  console.log('desktop (mouse, landscape window)');
  const { context, page, errors, ready } = await open(browser, desktop, 'desktop');
  if (!ready) return context.close();
  await page.waitForTimeout(1500);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, width: r.width, height: r.height };
  });
  check(Math.abs(box.width - 405) <= 1 && box.height === 720 && Math.abs(box.left - 437.5) <= 1,
        'a landscape window letterboxes a portrait canvas in the middle', JSON.stringify(box));
  await page.screenshot({ path: path.join(outDir, 'desktop.png') });
  const n0 = pointerEvents(await page.evaluate(() => window.gameTrace)).length;
  await page.mouse.move(640, 300);
  // Pauses let each step land in a frame of its own: the trace reports what each frame saw.
  await page.mouse.down();
  await page.waitForTimeout(100);
  await page.mouse.move(700, 250, { steps: 4 });
  await page.waitForTimeout(100);
  await page.mouse.up();
  await page.waitForTimeout(200);
  const events = pointerEvents(await page.evaluate(() => window.gameTrace)).slice(n0);
  const downAt = await toGamePixels(page, 640, 300);
  const upAt = await toGamePixels(page, 700, 250);
  check(events.length >= 3 && events[0].phase === 'down' && events[events.length - 1].phase === 'up',
        'the left mouse button is the primary pointer', events.map((e) => e.phase).join(','));
  check(events.length > 0 && near(events[0], downAt) && near(events[events.length - 1], upAt),
        'mouse positions are relative to the letterboxed canvas',
        `${JSON.stringify(events[0])} vs ${JSON.stringify(downAt)}`);
  // The click on the title starts play: the title fades and the game flow enters Game.
  await page.waitForFunction(
    () => window.gameTrace.some((e) => e.event === 'state' && e.machine === 'GameMain' && e.to === 'Game'),
    null, { timeout: 5000, polling: 100 }).catch(() => {});
  const states = (await page.evaluate(() => window.gameTrace))
    .filter((e) => e.event === 'state' && e.machine === 'GameMain').map((e) => e.to);
  check(states.includes('Game'), 'a click on the title starts play', states.join(' > '));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

let baseUrl = '';
await withBrowser(buildDir, async (browser, url) => {
  baseUrl = url;
  await phoneChecks(browser);
  await desktopChecks(browser);
});
const { passes, failures } = tally;
await writeFile(path.join(outDir, 'result.txt'), `${passes} passed, ${failures} failed\n`).catch(() => {});
console.log(`${passes} passed, ${failures} failed`);

// The other browser tests beside this one (tests/web/*.mjs) run after it, each in its own node,
// with the same build; any that fails fails the run.
const here = path.dirname(new URL(import.meta.url).pathname);
const others = (await readdir(here)).filter((f) => f.endsWith('.mjs') && f !== 'run.mjs').sort();
let othersFailed = 0;
for (const f of others) {
  console.log(`\n${f}`);
  const r = spawnSync(process.execPath, [path.join(here, f), buildDir], { stdio: 'inherit' });
  if (r.status !== 0) {
    othersFailed++;
    console.log(`  FAIL  ${f} exited with ${r.status ?? r.signal}`);
  }
}
process.exit(failures === 0 && passes > 0 && othersFailed === 0 ? 0 : 1);
