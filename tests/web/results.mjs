// Browser test of the result screens: the page asks for a result at once (?result=failed or
// ?result=clear), and each sequence must end with its banner and its button; pressing the button
// (a finger on a phone, the mouse on a desktop) fades out and loads "MainScene" again.
// usage: node tests/web/results.mjs BUILD_DIR     (exit status 0 when every check passed)
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import {
  canvasShot, check, cssPoint, desktop, finish, gameStates, openGame, phone, share, waitFor, waitForState,
  withBrowser,
} from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.env.WEB_TEST_OUT || path.join(buildDir, '..', 'web-test'));

const scenesLoaded = (page) =>
  page.evaluate(() => window.gameTrace.filter((e) => e.event === 'scene' && e.name === 'MainScene').length);

// Where the button sits, as a fraction of the game's picture (y down).
const BUTTON = { x: 0.5, y: 0.745 };

async function failedOnPhone(browser, baseUrl) {
  console.log('phone: the failed sequence, Retry with a finger');
  const { context, page, errors, ready } = await openGame(browser, phone, `${baseUrl}?result=failed`);
  check(ready, 'the game starts');
  if (!ready) return context.close();
  const bonus = await waitForState(page, 'Bonus', 15000);
  check(bonus, 'the attempt ends as failed and the flow rests in Bonus', (await gameStates(page)).join(' > '));
  await page.waitForTimeout(4000);  // the sequence runs a little over 3 s
  const img = await canvasShot(page, path.join(outDir, 'result_failed_phone.png'));
  const dim = share(img, { x0: 0.05, x1: 0.95, y0: 0.88, y1: 0.98 }, (r, g, b) => r + g + b < 480);
  check(dim > 0.9, 'the screen is dimmed', `${(dim * 100).toFixed(0)}% dark`);
  const banner = share(img, { x0: 0.15, x1: 0.85, y0: 0.36, y1: 0.44 }, (r, g, b) => b > 170 && b > r + 40);
  check(banner > 0.1, 'the "FAILED" banner has dropped into place', `${(banner * 100).toFixed(1)}%`);
  const button = share(img, { x0: 0.3, x1: 0.7, y0: 0.72, y1: 0.77 }, (r, g, b) => r > 200 && g > 90 && g < 190 && b < 110);
  check(button > 0.3, 'the Retry button is shown', `${(button * 100).toFixed(1)}%`);

  const before = await scenesLoaded(page);
  const at = await cssPoint(page, BUTTON);
  await page.touchscreen.tap(at.x, at.y);
  const reloaded = await waitFor(page, (n) => window.gameTrace.filter((e) =>
    e.event === 'scene' && e.name === 'MainScene').length > n, 8000, before);
  check(reloaded, 'a finger on Retry fades out and loads "MainScene" again');
  const again = await waitForState(page, 'FadeInWait', 5000, 2);
  check(again, 'and the new attempt fades in', (await gameStates(page)).join(' > '));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function clearOnDesktop(browser, baseUrl) {
  console.log('desktop: the clear sequence, Next with the mouse');
  const { context, page, errors, ready } = await openGame(browser, desktop, `${baseUrl}?result=clear`);
  check(ready, 'the game starts');
  if (!ready) return context.close();
  const bonus = await waitForState(page, 'Bonus', 15000);
  check(bonus, 'the attempt ends as cleared and the flow rests in Bonus', (await gameStates(page)).join(' > '));
  await page.waitForTimeout(3000);  // the sequence runs a little over 2 s
  const img = await canvasShot(page, path.join(outDir, 'result_clear_desktop.png'));
  const banner = share(img, { x0: 0.15, x1: 0.85, y0: 0.32, y1: 0.42 }, (r, g, b) => r > 220 && g > 120 && b < 110);
  check(banner > 0.1, 'the "CLEAR!" banner has grown in', `${(banner * 100).toFixed(1)}%`);
  const button = share(img, { x0: 0.3, x1: 0.7, y0: 0.72, y1: 0.77 }, (r, g, b) => g > 150 && r < 130 && b < 140);
  check(button > 0.3, 'the Next button is shown', `${(button * 100).toFixed(1)}%`);

  const before = await scenesLoaded(page);
  const at = await cssPoint(page, BUTTON);
  await page.mouse.click(at.x, at.y, { delay: 80 });
  const reloaded = await waitFor(page, (n) => window.gameTrace.filter((e) =>
    e.event === 'scene' && e.name === 'MainScene').length > n, 8000, before);
  check(reloaded, 'a click on Next fades out and loads "MainScene" again');
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

await mkdir(outDir, { recursive: true });
await withBrowser(buildDir, async (browser, baseUrl) => {
  await failedOnPhone(browser, baseUrl);
  await clearOnDesktop(browser, baseUrl);
});
process.exit(finish() ? 0 : 1);
