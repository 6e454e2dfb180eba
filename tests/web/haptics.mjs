// Browser test of vibration on a phone. The page asks the browser to vibrate (navigator.vibrate,
// watched here) when a fight is won and when a wall breaks (the bot plays: ?autoplay=1) and when
// the character is beaten (a finger walks it into the first enemy), and the trace says so in the
// same frame ("haptic" events); none while the page is hidden, and none at all with ?haptics=0.
// usage: node tests/web/haptics.mjs BUILD_DIR     (exit status 0 when every check passed)
import path from 'node:path';
import {
  check, finish, gameStates, openGame, phone, touchSlide, waitFor, waitForState, withBrowser,
} from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');

// Every call of navigator.vibrate, passed on to the browser's own.
function watchVibration() {
  window.testVibrations = [];
  const own = typeof navigator.vibrate === 'function' ? navigator.vibrate.bind(navigator) : () => true;
  navigator.vibrate = (pattern) => {
    window.testVibrations.push(pattern);
    return own(pattern);
  };
}

const trace = (page) => page.evaluate(() => window.gameTrace);
const vibrations = (page) => page.evaluate(() => window.testVibrations);
const haptics = (t) => t.filter((e) => e.event === 'haptic');
const wonFights = (t) => t.filter((e) => e.event === 'state' && e.machine === 'Player' &&
  (e.to === 'BattleAttack' || e.to === 'BossBattleAttack'));
// Waits until the trace has `n` events that `match` (a function of one event, run in the page).
const count = (page, match, n, timeout) => waitFor(page, ([m, k]) => {
  const f = (0, eval)(m);
  return window.gameTrace.filter(f).length >= k;
}, timeout, [match.toString(), n]);
// The page seen as hidden by what it reads (the game, told nothing, goes on playing).
const seemHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
}, hidden);

async function botOnPhone(browser, baseUrl) {
  console.log('phone: the bot plays (?autoplay=1)');
  const { context, page, errors, ready } = await openGame(browser, phone, `${baseUrl}?autoplay=1`,
                                                         { initScript: watchVibration });
  check(ready, 'the game starts');
  if (!ready) return context.close();
  // The player's first touch of the page (browsers refuse vibration before one): a key the game
  // does not use, so that the bot's own pointer goes undisturbed.
  await page.keyboard.press('KeyA');

  const firstWin = await count(page, (e) => e.event === 'state' && e.machine === 'Player' &&
    e.to === 'BattleAttack', 1, 40000);
  check(firstWin, 'the bot wins its first fight');
  if (!firstWin) return context.close();
  await page.waitForTimeout(100);
  let t = await trace(page);
  const [win] = wonFights(t);
  const [felt] = haptics(t);
  check(felt && felt.cause === 'fight_won' && felt.frame === win.frame,
        'the won fight is felt, in its own frame', `${JSON.stringify(felt)} for ${JSON.stringify(win)}`);
  check(JSON.stringify(await vibrations(page)) === '[[30]]', 'the page asked the browser for a short vibration',
        JSON.stringify(await vibrations(page)));

  await seemHidden(page, true);
  const secondWin = await count(page, (e) => e.event === 'state' && e.machine === 'Player' &&
    e.to === 'BattleAttack', 2, 30000);
  check(secondWin, 'the bot wins its second fight while the page reads as hidden');
  await page.waitForTimeout(100);
  t = await trace(page);
  check(haptics(t).length === 1 && (await vibrations(page)).length === 1, 'a hidden page asks for no vibration',
        JSON.stringify(haptics(t)));
  await seemHidden(page, false);

  const cleared = await count(page, (e) => e.event === 'result', 1, 90000);
  check(cleared, 'the bot clears the stage');
  t = await trace(page);
  const walls = t.filter((e) => e.event === 'wall_break');
  const felt2 = haptics(t).filter((e) => e.cause === 'wall_break');
  check(walls.length >= 10 && felt2.length === walls.length && felt2.every((e, i) => e.frame === walls[i].frame),
        'every broken wall is felt, in its own frame', `${felt2.length} felt of ${walls.length} walls`);
  const strike = wonFights(t).find((e) => e.to === 'BossBattleAttack');
  check(strike && haptics(t).some((e) => e.cause === 'fight_won' && e.frame === strike.frame),
        "the strike that wins the boss fight is felt", JSON.stringify(strike));
  const asked = await vibrations(page);
  check(asked.length === haptics(t).length, 'the trace has one event for each vibration asked for',
        `${asked.length} asked, ${haptics(t).length} in the trace`);
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function switchedOff(browser, baseUrl) {
  console.log('phone: ?haptics=0');
  const { context, page, errors, ready } = await openGame(browser, phone, `${baseUrl}?autoplay=1&haptics=0`,
                                                         { initScript: watchVibration });
  check(ready, 'the game starts');
  if (!ready) return context.close();
  await page.keyboard.press('KeyA');
  const won = await count(page, (e) => e.event === 'fight' && e.outcome === 'win', 1, 40000);
  check(won, 'the bot wins a fight');
  await page.waitForTimeout(300);
  check(haptics(await trace(page)).length === 0 && (await vibrations(page)).length === 0,
        'nothing vibrates, and the trace says none', JSON.stringify(await vibrations(page)));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function beaten(browser, baseUrl) {
  console.log('phone: a finger walks the character into an enemy it cannot beat');
  const { context, page, errors, ready } = await openGame(browser, phone, baseUrl, { initScript: watchVibration });
  check(ready, 'the game starts');
  if (!ready) return context.close();
  check(await waitForState(page, 'Title', 10000), 'the title shows');
  await page.waitForTimeout(800);
  await page.touchscreen.tap(195, 600);
  check(await waitForState(page, 'Game', 6000), 'a tap on the title starts play', (await gameStates(page)).join(' > '));
  // The first enemy stands ahead and a little to the right, past the first dumbbells' left side.
  const cdp = await context.newCDPSession(page);
  const lift = await touchSlide(cdp, page, { x: 195, y: 650 }, { x: 208, y: 550 });
  const lost = await count(page, (e) => e.event === 'fight' && e.outcome !== 'win', 1, 15000);
  await lift();
  check(lost, 'the character meets an enemy above its level', JSON.stringify((await trace(page)).filter((e) => e.event === 'fight')));
  await page.waitForTimeout(100);
  const t = await trace(page);
  const fight = t.find((e) => e.event === 'fight');
  const felt = haptics(t);
  check(felt.length === 1 && felt[0].cause === 'beaten' && fight && felt[0].frame === fight.frame,
        'the beating is felt once, as the fight is decided', JSON.stringify(felt));
  check(JSON.stringify(await vibrations(page)) === '[[70,60,140]]', 'a longer, double vibration',
        JSON.stringify(await vibrations(page)));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

await withBrowser(buildDir, async (browser, baseUrl) => {
  await botOnPhone(browser, baseUrl);
  await switchedOff(browser, baseUrl);
  await beaten(browser, baseUrl);
});
process.exit(finish() ? 0 : 1);
