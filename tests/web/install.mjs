// Browser test of the game as an installed web app, on a phone with a browser profile of its own:
//   - the manifest has no errors and names the game, a portrait fullscreen (or standalone) app in
//     the loading screen's colours, with icons of 192 and 512 pixels and a maskable one, each of
//     its size, the maskable one opaque to its edges with its art inside the mask's safe zone;
//   - Chromium finds nothing against installing it;
//   - the service worker is registered only after the first frame, becomes active and keeps every
//     file of the build;
//   - with no network at all (the browser offline and the host gone), a reload reaches the first
//     frame and the title, and a tap starts play;
//   - a second build published in its place is found on the next start, which still runs the
//     first build whole; the start after that runs the second, and the first build's files are
//     gone from the browser.
// usage: node tests/web/install.mjs BUILD_DIR     (exit status 0 when every check passed)
import { mkdtemp, readdir, readFile, rm, writeFile, cp } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { packageWeb } from '../../scripts/package-web.mjs';
import {
  check, decodePng, finish, gameStates, launchWithProfile, markFirstFrame, openGameIn, phone, serve,
  waitFor, waitForAsync, waitForState,
} from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const here = path.dirname(new URL(import.meta.url).pathname);
const pageSources = path.resolve(here, '..', '..', 'web');

// When the service worker was asked for, in the page's own clock.
function markRegister() {
  if (!navigator.serviceWorker) return;
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function (...args) {
    if (window.testRegisteredAt === undefined) window.testRegisteredAt = performance.now();
    return register.apply(this, args);
  };
}

const cacheKeys = (page) => page.evaluate(() => caches.keys());
const cachedFiles = (page) => page.evaluate(async () => {
  const out = [];
  for (const key of await caches.keys()) {
    for (const r of await (await caches.open(key)).keys()) out.push(new URL(r.url).pathname.slice(1));
  }
  return out.sort();
});
// The build a page is running: its script's name and the program it loaded.
const running = (page) => page.evaluate(() => ({
  page: [...document.scripts].map((s) => s.getAttribute('src')).find((s) => s && s.startsWith('page.')),
  program: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1))
    .find((n) => n.endsWith('.wasm')),
  second: window.testSecondBuild === true,
}));

function rgbOf(colour) {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour || '');
  return m ? `rgb(${parseInt(m[1], 16)}, ${parseInt(m[2], 16)}, ${parseInt(m[3], 16)})` : colour;
}

// The icons: each of its declared size; the maskable one opaque everywhere and, outside the circle
// of 40 % of its size around the middle, nothing but its background (each row's own colour).
async function checkIcons(page, manifest, baseUrl) {
  const icons = manifest.icons || [];
  const sizes = icons.map((i) => `${i.sizes}${(i.purpose || 'any').includes('maskable') ? ' maskable' : ''}`);
  check(sizes.includes('192x192') && sizes.includes('512x512') && sizes.some((s) => s.endsWith(' maskable')),
        'the manifest has icons of 192 and 512 pixels and a maskable one', sizes.join(', '));
  for (const icon of icons) {
    const url = new URL(icon.src, new URL('manifest.webmanifest', baseUrl)).href;
    const bytes = Buffer.from(await page.evaluate(async (u) => {
      const r = await fetch(u);
      return Array.from(new Uint8Array(await r.arrayBuffer()));
    }, url));
    const img = decodePng(bytes);
    const [w, h] = icon.sizes.split('x').map(Number);
    check(img.width === w && img.height === h, `${icon.src} is ${icon.sizes}`, `${img.width}x${img.height}`);
    if (!(icon.purpose || '').includes('maskable')) continue;
    let transparent = 0, outside = 0;
    for (let y = 0; y < img.height; y++) {
      for (let x = 0; x < img.width; x++) {
        const o = (y * img.width + x) * img.bpp, row = y * img.width * img.bpp;
        if (img.bpp === 4 && img.px[o + 3] < 255) transparent++;
        const far = Math.hypot(x + 0.5 - img.width / 2, y + 0.5 - img.height / 2) > img.width * 0.4;
        const d = Math.abs(img.px[o] - img.px[row]) + Math.abs(img.px[o + 1] - img.px[row + 1]) +
          Math.abs(img.px[o + 2] - img.px[row + 2]);
        if (far && d > 6) outside++;
      }
    }
    check(transparent === 0, 'the maskable icon is opaque to its edges', `${transparent} see-through pixels`);
    check(outside === 0, "the maskable icon's art stays inside the mask's safe zone", `${outside} pixels outside`);
  }
}

async function main() {
  const server = await serve(buildDir);
  const baseUrl = `http://127.0.0.1:${server.address().port}/`;
  const { context, close } = await launchWithProfile(phone);
  const second = await mkdtemp(path.join(os.tmpdir(), 'game-second-build-'));
  try {
    console.log('phone: the first visit');
    const { page, errors, ready } = await openGameIn(context, baseUrl, { initScript: [markFirstFrame, markRegister] });
    check(ready, 'the game starts');
    if (!ready) return;
    const cdp = await context.newCDPSession(page);

    const app = await cdp.send('Page.getAppManifest');
    check(app.url.endsWith('/manifest.webmanifest') && app.errors.length === 0, 'the page links a manifest without errors',
          JSON.stringify(app.errors));
    const manifest = JSON.parse(app.data || '{}');
    const loadingColour = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).backgroundColor);
    check(manifest.name === 'Dumbbell Dash' && manifest.short_name && manifest.short_name.length <= 12,
          'it names the game, with a short name for the home screen', `${manifest.name} / ${manifest.short_name}`);
    check(['fullscreen', 'standalone'].includes(manifest.display) && manifest.orientation === 'portrait',
          'it is a portrait app of its own', `${manifest.display}, ${manifest.orientation}`);
    check(rgbOf(manifest.background_color) === loadingColour && rgbOf(manifest.theme_color) === loadingColour,
          "its colours are the loading screen's", `${manifest.background_color} ${manifest.theme_color} vs ${loadingColour}`);
    await checkIcons(page, manifest, baseUrl);

    const activated = await waitForAsync(page, async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.active && r.active.state === 'activated' && navigator.serviceWorker.controller);
    }, 20000);
    check(activated, 'the service worker becomes active and takes the page');
    const times = await page.evaluate(() => [window.firstFrameAt, window.testRegisteredAt]);
    check(times[1] > times[0], 'it is registered only after the first frame',
          `first frame at ${times[0]?.toFixed(0)} ms, registered at ${times[1]?.toFixed(0)} ms`);
    const built = (await readdir(buildDir)).filter((n) => n !== 'sw.js').sort();
    check(JSON.stringify(await cachedFiles(page)) === JSON.stringify(built), 'it keeps every file of the build',
          `${(await cachedFiles(page)).join(' ')} vs ${built.join(' ')}`);
    const installability = await cdp.send('Page.getInstallabilityErrors');
    check(installability.installabilityErrors.length === 0, 'Chromium finds nothing against installing it',
          JSON.stringify(installability.installabilityErrors));
    check(errors.length === 0, 'no errors on the page', errors.join(' | '));
    const first = await running(page);

    console.log('phone: a start with no network');
    server.goOffline();
    await context.setOffline(true);
    await page.reload();
    check(await waitFor(page, () => window.gameReady === true, 30000), 'a reload reaches the first frame');
    check(await waitForState(page, 'Title', 10000), 'the title shows', (await gameStates(page)).join(' > '));
    await page.waitForTimeout(800);  // the opening fade
    await page.touchscreen.tap(195, 600);
    check(await waitForState(page, 'Game', 6000), 'a tap on the title starts play', (await gameStates(page)).join(' > '));
    check(errors.length === 0, 'no errors on the page offline', errors.join(' | '));

    console.log('phone: a second build published in its place');
    await cp(pageSources, path.join(second, 'page'), { recursive: true });
    const pageJs = path.join(second, 'page', 'page.js');
    await writeFile(pageJs, (await readFile(pageJs, 'utf8')) + '\nwindow.testSecondBuild = true;\n');
    const names = await readdir(buildDir);
    const program = (ext) => path.join(buildDir, names.find((n) => n.startsWith('game.') && n.endsWith(ext)));
    const b = await packageWeb({ page: path.join(second, 'page'), gameJs: program('.js'), gameWasm: program('.wasm'),
                                 out: path.join(second, 'web') });
    server.site.dir = path.join(second, 'web');
    server.site.online = true;
    await context.setOffline(false);
    await page.reload();
    check(await waitFor(page, () => window.gameReady === true, 30000), 'the next start reaches its first frame');
    const during = await running(page);
    check(JSON.stringify(during) === JSON.stringify(first), 'it still runs the first build, whole',
          `${JSON.stringify(during)} vs ${JSON.stringify(first)}`);
    const taken = await waitForAsync(page, (v) => caches.keys().then((k) => k.length === 1 && k[0] === `game-${v}`), 20000,
                                b.version);
    check(taken, "meanwhile the service worker takes the second build and lets the first one's files go",
          JSON.stringify(await cacheKeys(page)));
    await page.reload();
    check(await waitFor(page, () => window.gameReady === true, 30000), 'the start after reaches its first frame');
    const after = await running(page);
    check(after.second && after.page !== first.page && b.files.includes(after.page) && b.files.includes(after.program),
          'and runs the second build', JSON.stringify(after));
    check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  } catch (e) {
    check(false, 'the browser test ran to the end', e.stack || String(e));
  } finally {
    await close();
    server.close();
    await rm(second, { recursive: true, force: true });
  }
}

await main();
process.exit(finish() ? 0 : 1);
