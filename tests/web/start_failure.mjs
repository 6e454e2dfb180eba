// Browser test of a start that cannot be: the address names a showcase scene of the right pattern
// that the game does not have (?scene=ShowcaseX). The game refuses it before its first frame, and
// the page must say so in place of the spinner, naming the scene, rather than load forever.
// usage: node tests/web/start_failure.mjs BUILD_DIR     (exit status 0 when every check passed)
import path from 'node:path';
import { check, finish, phone, waitFor, withBrowser } from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');

await withBrowser(buildDir, async (browser, baseUrl) => {
  console.log('phone: ?scene=ShowcaseX');
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${baseUrl}?scene=ShowcaseX`);
  const said = await waitFor(page, () => document.getElementById('loading').classList.contains('failed'), 15000);
  const shown = await page.evaluate(() => {
    const loading = document.getElementById('loading');
    return {
      text: document.getElementById('loading-text').textContent,
      opacity: getComputedStyle(loading).opacity,
      spinner: getComputedStyle(loading.querySelector('.spinner')).display,
      ready: window.gameReady,
    };
  });
  check(said && shown.text.includes('could not start') && shown.text.includes('"ShowcaseX"'),
        'the page says the game could not start, and why', JSON.stringify(shown));
  check(shown.opacity === '1' && shown.spinner === 'none' && shown.ready === false,
        'in place of the spinner, with no first frame', JSON.stringify(shown));
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
});
process.exit(finish() ? 0 : 1);
