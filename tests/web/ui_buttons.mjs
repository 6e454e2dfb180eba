// Browser test of the canvas's buttons: the title overlay is one full-screen button, and pressing
// it starts play, with a finger on a phone and with the mouse on a desktop. Also checks the
// title's look in the browser's own picture (its name's warm letters and the prompt).
// usage: node tests/web/ui_buttons.mjs BUILD_DIR     (exit status 0 when every check passed)
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import {
  check, decodePng, desktop as desktopDevice, finish, gameStates, openGame, phone as phoneDevice, share, waitFor,
  waitForState, withBrowser,
} from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.env.WEB_TEST_OUT || path.join(buildDir, '..', 'web-test'));

async function open(browser, options, label) {
  const { context, page, errors, ready } = await openGame(browser, options, baseUrl);
  check(ready, `${label}: the game starts`);
  // Wait for the title: the opening fade has run and the flow waits on the title.
  const titled = ready && (await waitForState(page, 'Title', 10000));
  check(titled, `${label}: the title is up`);
  await page.waitForTimeout(300);
  return { context, page, errors, ok: ready && titled };
}

async function phone(browser) {
  console.log('phone: a finger on the title button');
  const { context, page, errors, ok } = await open(
    browser, phoneDevice, 'phone');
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
    browser, desktopDevice, 'desktop');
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
await withBrowser(buildDir, async (browser, url) => {
  baseUrl = url;
  await phone(browser);
  await desktop(browser);
});
process.exit(finish() ? 0 : 1);
