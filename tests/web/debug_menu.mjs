// Browser test of the debug panel. The page a player opens has no "Debug Menu" button: its corner
// is the game's; the address asks for the button with ?debug=1, for testers. There, on a phone a
// finger taps the title, opens "Debug Menu", types a
// dumbbell count into the slot's number field, drags the enemy level to its end, presses Set and
// Regenerate, and the trace shows the stage rebuilt as asked (the "debug" events and every enemy
// standing again); game input is off while the panel is open and back on after. On a desktop the
// mouse does the same with Regenerate. The controls are found on the game's picture (orange
// buttons, cream number fields), as a person finds them.
//
// DEBUG_MENU_INPUT=drag sets the count by dragging its slider instead of typing (for a browser or
// platform whose keyboard does not reach the game).
// usage: node tests/web/debug_menu.mjs BUILD_DIR     (exit status 0 when every check passed)
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import {
  canvasShot, check, cssPoint, desktop, finish, gameStates, openGame, phone, share, touchSlide, waitFor,
  waitForState, withBrowser,
} from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.env.WEB_TEST_OUT || path.join(buildDir, '..', 'web-test'));
const typing = (process.env.DEBUG_MENU_INPUT || 'type') === 'type';

const orange = (r, g, b) => r > 200 && g > 100 && g < 180 && b < 100;
const cream = (r, g, b) => r > 230 && g > 215 && b > 170 && b < r - 12;

const px = (img, x, y) => {
  const o = (y * img.width + x) * img.bpp;
  return [img.px[o], img.px[o + 1], img.px[o + 2]];
};
// [start, end) of the runs of at least `least` pixels passing `test`, along a column or a row.
function runs(img, { x, y }, test, least) {
  const out = [];
  let start = -1;
  const n = x === undefined ? img.width : img.height;
  for (let i = 0; i <= n; i++) {
    const ok = i < n && test(...(x === undefined ? px(img, i, y) : px(img, x, i)));
    if (ok && start < 0) start = i;
    if (!ok && start >= 0) {
      if (i - start >= least) out.push([start, i]);
      start = -1;
    }
  }
  return out;
}
const mid = ([a, b]) => (a + b) / 2;

const shot = (page, name) => canvasShot(page, path.join(outDir, name));
// A CSS point of the page for a pixel of the canvas's picture.
const cssAt = (page, img, x, y) => cssPoint(page, { x: x / img.width, y: y / img.height });

// The "Debug Menu" button: the first orange bar from the top-left, measured down its left edge
// (clear of its label).
function findHeader(img) {
  const least = Math.floor(img.width / 20);
  for (let y = 0; y < img.height * 0.1; y++) {
    const xs = runs(img, { y }, orange, least);
    if (!xs.length || xs[0][0] > img.width * 0.1) continue;
    const x = xs[0][0] + 3;
    const ys = runs(img, { x }, orange, Math.floor(img.height / 100));
    return ys.length ? { x, y: ys[0] } : null;
  }
  return null;
}

// Where the open panel's controls are on its picture: the buttons down the left (clear of their
// labels) and the number fields at the right of the sliders.
function findControls(img) {
  const header = findHeader(img);
  if (!header) return null;
  const left = runs(img, { x: Math.floor(img.width * 0.1) }, orange, Math.floor(img.height / 80))
    .filter(([a]) => a > header.y[1]);
  if (left.length < 3) return null;
  const [reload, set, regenerate] = left;
  let fieldX = -1;
  for (let y = reload[1]; y < set[0] && fieldX < 0; y++) {
    const xs = runs(img, { y }, cream, Math.floor(img.width / 20));
    if (xs.length) fieldX = xs[xs.length - 1][0] + Math.floor(img.width / 100);  // clear of the hint
  }
  if (fieldX < 0) return null;
  const fields = runs(img, { x: fieldX }, cream, Math.floor(img.height / 80));
  if (fields.length < 3) return null;
  return { header, reload, set, regenerate, fieldX, idField: fields[0], countField: fields[1], enemyField: fields[2] };
}

const debugEvents = (page, action) =>
  page.evaluate((a) => window.gameTrace.filter((e) => e.event === 'debug' && e.action === a), action);
const waitDebug = (page, action, timeout = 5000, times = 1) =>
  waitFor(page, ([a, n]) => window.gameTrace.filter((e) => e.event === 'debug' && e.action === a).length >= n,
          timeout, [action, times]);

async function touchDrag(cdp, page, from, to) {
  const lift = await touchSlide(cdp, page, from, to, { steps: 6, hold: 80, pause: 30 });
  await page.waitForTimeout(30);
  await lift();
  await page.waitForTimeout(150);
}

async function forPlayers(browser, baseUrl) {
  console.log('phone: the page a player opens');
  const { context, page, errors, ready } = await openGame(browser, phone, baseUrl);
  check(ready, 'the game starts');
  if (!ready) return context.close();
  check(await waitForState(page, 'Title', 10000), 'the title shows');
  await page.waitForTimeout(800);  // the opening fade
  const title = await shot(page, 'title_player_phone.png');
  check(findHeader(title) === null, 'no "Debug Menu" button covers the top left');
  // Where the button stands for testers, a tap is the title's.
  const corner = await cssPoint(page, { x: 0.12, y: 0.035 });
  await page.touchscreen.tap(corner.x, corner.y);
  check(await waitForState(page, 'Game', 6000), 'a tap at the top left starts play', (await gameStates(page)).join(' > '));
  check((await debugEvents(page, 'open')).length === 0, 'and opens nothing');
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function onPhone(browser, baseUrl) {
  console.log(`phone, ?debug=1: a finger opens the panel, ${typing ? 'types' : 'drags'} a count, Set and Regenerate`);
  const { context, page, errors, ready } = await openGame(browser, phone, `${baseUrl}?debug=1`);
  check(ready, 'the game starts');
  if (!ready) return context.close();
  check(await waitForState(page, 'Title', 10000), 'the title shows');
  await page.waitForTimeout(800);  // the opening fade
  await page.touchscreen.tap(195, 600);
  check(await waitForState(page, 'Game', 6000), 'a tap on the title starts play', (await gameStates(page)).join(' > '));

  const closed = await shot(page, 'debug_menu_closed_phone.png');
  const header = findHeader(closed);
  check(header && header.y[1] < closed.height * 0.1, 'the "Debug Menu" button waits at the top left', JSON.stringify(header));
  if (!header) return context.close();
  const headerAt = await cssAt(page, closed, header.x, mid(header.y));
  await page.touchscreen.tap(headerAt.x, headerAt.y);
  check(await waitDebug(page, 'open'), 'a finger on it opens the panel');
  const [open] = await debugEvents(page, 'open');
  check(open && open.input === false, 'game input is off while the panel is open', JSON.stringify(open));
  await page.waitForTimeout(300);

  const img = await shot(page, 'debug_menu_phone.png');
  const c = findControls(img);
  check(c !== null, 'the open panel shows its buttons and number fields');
  if (!c) return context.close();
  const dim = share(img, { x0: 0.02, x1: 0.98, y0: 0.94, y1: 0.99 }, (r, g, b) => r + g + b < 200);
  check(dim > 0.9, 'the game is dimmed behind the panel', `${(dim * 100).toFixed(0)}% dark`);
  check(c.regenerate[1] < img.height * 0.95, 'the page fits the portrait screen',
        `Regenerate ends at ${(c.regenerate[1] / img.height * 100).toFixed(0)}% of the height`);

  // The first slot: a count typed into its field (or dragged to 0), its enemy's level dragged to 0.
  const cdp = await context.newCDPSession(page);
  let wanted = 2;
  if (typing) {
    const field = await cssAt(page, img, c.fieldX, mid(c.countField));
    await page.touchscreen.tap(field.x, field.y);
    // The field hands its typing to the page's own input, which opens a phone's keyboard.
    const focused = await waitFor(page, () => document.activeElement?.id === 'text-input', 3000);
    check(focused, "a finger on the number field focuses the page's input (the phone's keyboard)");
    await page.keyboard.type('2', { delay: 60 });
    const typedThere = await page.evaluate(() => document.getElementById('text-input')?.value);
    check(typedThere === '2', "the number is typed into the page's input", String(typedThere));
    await page.keyboard.press('Enter');
  } else {
    wanted = 0;
    const from = await cssAt(page, img, img.width * 0.3, mid(c.countField));
    const to = await cssAt(page, img, 2, mid(c.countField));
    await touchDrag(cdp, page, from, to);
  }
  await page.waitForTimeout(200);
  const enemyFrom = await cssAt(page, img, img.width * 0.3, mid(c.enemyField));
  const enemyTo = await cssAt(page, img, 2, mid(c.enemyField));
  await touchDrag(cdp, page, enemyFrom, enemyTo);

  const before = await page.evaluate(() => window.gameTrace.length);
  for (const button of [c.set, c.regenerate]) {
    const at = await cssAt(page, img, img.width * 0.1, mid(button));
    await page.touchscreen.tap(at.x, at.y);
    await page.waitForTimeout(250);
  }
  check(await waitDebug(page, 'regenerate'), 'Regenerate is pressed');
  const [set] = await debugEvents(page, 'set');
  check(set && set.slot === 0 && set.dumbbell_count === wanted && set.enemy_level === 0,
        `Set writes slot 0 with ${wanted} dumbbells and an enemy of level 0`, JSON.stringify(set));
  const [regen] = await debugEvents(page, 'regenerate');
  check(regen && regen.dumbbells === wanted && regen.enemy_level === 0,
        'the stage is rebuilt: the first cluster has what was asked, its enemy the level', JSON.stringify(regen));
  const resets = await page.evaluate((n) => window.gameTrace.slice(n).filter((e) =>
    e.event === 'state' && e.machine === 'Enemy' && e.to === 'Init').length, before);
  check(resets >= 5, 'every enemy stands again', `${resets} enemies reset`);
  await shot(page, 'debug_menu_regenerated_phone.png');

  await page.touchscreen.tap(headerAt.x, headerAt.y);
  check(await waitDebug(page, 'close'), 'a second tap closes the panel');
  const [close] = await debugEvents(page, 'close');
  check(close && close.input === true, 'game input is back on', JSON.stringify(close));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function onDesktop(browser, baseUrl) {
  console.log('desktop, ?debug=1: the mouse opens the panel and presses Regenerate');
  const { context, page, errors, ready } = await openGame(browser, desktop, `${baseUrl}?debug=1`);
  check(ready, 'the game starts');
  if (!ready) return context.close();
  check(await waitForState(page, 'Title', 10000), 'the title shows');
  await page.waitForTimeout(1200);
  const closed = await shot(page, 'debug_menu_closed_desktop.png');
  const header = findHeader(closed);
  check(!!header, 'the "Debug Menu" button is on the title screen');
  if (!header) return context.close();
  const headerAt = await cssAt(page, closed, header.x, mid(header.y));
  await page.mouse.click(headerAt.x, headerAt.y, { delay: 80 });
  check(await waitDebug(page, 'open'), 'a click opens the panel');
  await page.waitForTimeout(300);
  const img = await shot(page, 'debug_menu_desktop.png');
  const c = findControls(img);
  check(c !== null, 'the open panel shows its controls');
  if (!c) return context.close();
  const at = await cssAt(page, img, img.width * 0.1, mid(c.regenerate));
  await page.mouse.click(at.x, at.y, { delay: 80 });
  check(await waitDebug(page, 'regenerate'), 'a click on Regenerate rebuilds the stage');
  await page.mouse.click(headerAt.x, headerAt.y, { delay: 80 });
  check(await waitDebug(page, 'close'), 'a click closes the panel');
  // The title still waits: the panel kept the click from reaching it.
  check(!(await gameStates(page)).includes('Game'), 'clicks on the panel never reach the title');
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

await mkdir(outDir, { recursive: true });
await withBrowser(buildDir, async (browser, baseUrl) => {
  await forPlayers(browser, baseUrl);
  await onPhone(browser, baseUrl);
  await onDesktop(browser, baseUrl);
});
process.exit(finish() ? 0 : 1);
