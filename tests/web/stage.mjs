// Browser test of play on the course: on a phone, a finger taps the title, then slides toward the
// first dumbbell cluster and holds, and the character's level rises (the trace's level events);
// with ?autoplay=1 the bot plays in the page, takes dumbbells and wins its first fight.
// usage: node tests/web/stage.mjs BUILD_DIR     (exit status 0 when every check passed)
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import {
  check, finish, gameStates, openGame, phone, touchSlide, waitFor, waitForState, withBrowser,
} from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.env.WEB_TEST_OUT || path.join(buildDir, '..', 'web-test'));

const events = (page, kind) => page.evaluate((k) => window.gameTrace.filter((e) => e.event === k), kind);

async function slideOnPhone(browser, baseUrl) {
  console.log('phone: a finger slides the character into the first dumbbells');
  const { context, page, errors, ready } = await openGame(browser, phone, baseUrl);
  check(ready, 'the game starts');
  if (!ready) return context.close();
  const title = await waitForState(page, 'Title', 10000);
  check(title, 'the title shows');
  await page.touchscreen.tap(195, 420);
  const playing = await waitForState(page, 'Game', 6000);
  check(playing, 'a tap on the title starts play', (await gameStates(page)).join(' > '));

  // The first cluster lies ahead and to the left of the character: slide up and a little left.
  const cdp = await context.newCDPSession(page);
  const lift = await touchSlide(cdp, page, { x: 195, y: 650 }, { x: 141, y: 566 });
  const walked = await waitFor(page, () => window.gameTrace.some((e) => e.event === 'state' &&
    e.machine === 'Player' && e.to === 'Move'), 3000);
  check(walked, 'the character is walking');
  const rose = await waitFor(page, () => window.gameTrace.some((e) => e.event === 'level' && e.to > 1), 6000);
  await lift();
  const levels = await events(page, 'level');
  check(rose, 'walking into the dumbbells raises the level', JSON.stringify(levels));
  check((await events(page, 'pickup')).length >= 1, 'the dumbbells taken are in the trace');
  await mkdir(outDir, { recursive: true });
  await page.screenshot({ path: path.join(outDir, 'stage_slide_phone.png') });
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function botInPage(browser, baseUrl) {
  console.log('phone: the bot plays in the page (?autoplay=1)');
  const { context, page, errors, ready } = await openGame(browser, phone, `${baseUrl}?autoplay=1`);
  check(ready, 'the game starts');
  if (!ready) return context.close();
  const won = await waitFor(page, () => window.gameTrace.some((e) => e.event === 'fight' && e.outcome === 'win'), 40000);
  const fights = await events(page, 'fight');
  check(won, 'the bot taps the title, takes dumbbells and wins a fight', JSON.stringify(fights));
  check((await events(page, 'pickup')).length >= 3, 'the bot has taken dumbbells');
  check(fights.every((f) => f.outcome === 'win'), 'it only fights what it can beat', JSON.stringify(fights));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

await withBrowser(buildDir, async (browser, baseUrl) => {
  await slideOnPhone(browser, baseUrl);
  await botInPage(browser, baseUrl);
});
process.exit(finish() ? 0 : 1);
