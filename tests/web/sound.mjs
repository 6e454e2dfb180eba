// Browser test of sound: on a phone, with the bot playing (?autoplay=1), the game opens its sound
// device in the page (a Web Audio context), a person's first gesture lets it play, the sound of
// a fight reaches Web Audio, and the device rests while the page is hidden and plays again when
// it comes back.
// usage: node tests/web/sound.mjs BUILD_DIR     (exit status 0 when every check passed)
import path from 'node:path';
import { check, finish, openGame, phone, waitFor, withBrowser } from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');

// Before the page's scripts: keeps the audio contexts made and counts the sounds started, and
// lets the test say whether the page is hidden.
function watchAudio() {
  window.testAudio = { contexts: [], started: 0 };
  const Base = window.AudioContext;
  window.AudioContext = new Proxy(Base, {
    construct(target, args) {
      const ctx = Reflect.construct(target, args);
      window.testAudio.contexts.push(ctx);
      return ctx;
    },
  });
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.testAudio.started++;
    return start.apply(this, args);
  };
  let hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', {
    configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  window.testSetHidden = (h) => {
    hidden = h;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

const contextStates = (page) => page.evaluate(() => window.testAudio.contexts.map((c) => c.state));

await withBrowser(buildDir, async (browser, baseUrl) => {
  console.log('phone: sound in the page, and resting while the page is hidden');
  const { context, page, errors, ready } =
    await openGame(browser, phone, `${baseUrl}?autoplay=1`, { initScript: watchAudio });
  check(ready, 'the game starts');
  const opened = await waitFor(page, () => window.testAudio.contexts.length > 0, 5000);
  check(opened, 'the sound device opens in the page (a Web Audio context)');

  // Browsers let a page's sound play from a person's first gesture on; a key is one, and does
  // not get in the bot's way.
  await page.keyboard.press('Shift');
  const running = await waitFor(page, () => window.testAudio.contexts.some((c) => c.state === 'running'), 3000);
  check(running, 'a key pressed lets sound play', (await contextStates(page)).join(' '));
  const sounded = await waitFor(page, () => window.gameTrace.some((e) => e.event === 'sound'), 30000);
  check(sounded, "the bot's first fight starts a sound");
  const reached = await waitFor(page, () => window.testAudio.started > 0, 3000);
  check(reached, 'and it reaches Web Audio');

  await page.evaluate(() => window.testSetHidden(true));
  const rested = await waitFor(page, () => window.AL && window.AL.paused === true &&
    window.testAudio.contexts.every((c) => c.state !== 'running'), 3000);
  check(rested, 'a hidden page makes no sound', (await contextStates(page)).join(' '));
  await page.evaluate(() => window.testSetHidden(false));
  const back = await waitFor(page, () => window.AL && window.AL.paused === false &&
    window.testAudio.contexts.some((c) => c.state === 'running'), 3000);
  check(back, 'and sound plays again when it comes back', (await contextStates(page)).join(' '));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
});
process.exit(finish() ? 0 : 1);
