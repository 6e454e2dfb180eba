// What drawing at a phone's full pixel ratio costs the browser version: a phone of 390 x 844 CSS
// pixels at a device pixel ratio of 3, the bot playing (?autoplay=1), drawn once at the page's
// ratio of 2 (780 x 1688 pixels) and once at 3 (1170 x 2532), each in a fresh headless Chromium,
// turn about. For each it prints
//   - the frames per second the page reaches and the time between its frames (median, 90th
//     percentile): the browser's whole frame, the page's canvas composited onto the screen too;
//   - the page's own part of a frame: from the start of its animation frame to the end of the
//     GPU's work for the canvas (gl.finish, timed in a second stretch of its own),
// and how the two ratios compare. The page at ratio 3 is the build's own with its cap raised (served
// changed, the build untouched).
// usage: node bench/browser_pixel_ratio.mjs [BUILD_DIR] [RUNS]     (default build/web, 3 runs)
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { launch, openGameIn, phone, serve, waitForState } from '../tests/web/lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const runs = Number(process.argv[3] || 3);
const kSeconds = 4;

const percentile = (v, p) => {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(p * s.length))];
};

// Before the page's scripts: keeps the game's WebGL2 context and, while window.benchFinish is
// set, times each animation frame to the end of its GPU work.
function timeFrames() {
  window.benchCosts = [];
  window.benchStarts = [];
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    const ctx = getContext.call(this, kind, ...rest);
    if (kind === 'webgl2' && !window.benchGl) window.benchGl = ctx;
    return ctx;
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const t0 = performance.now();
    if (!window.benchFinish) window.benchStarts.push(t0);
    cb(t);
    if (window.benchFinish && window.benchGl) {
      window.benchGl.finish();
      window.benchCosts.push(performance.now() - t0);
    }
  });
}

async function oneRun(url, ratio, pageName, pageText) {
  const browser = await launch();
  try {
    const context = await browser.newContext(phone);
    await context.route(`**/${pageName}`, (route) => route.fulfill({
      contentType: 'text/javascript',
      body: pageText.replace('const kMaxPixelRatio = 2;', `const kMaxPixelRatio = ${ratio};`),
    }));
    const { page, ready } = await openGameIn(context, `${url}?autoplay=1&seed=1`, { initScript: timeFrames });
    if (!ready) throw new Error('no first frame within 30 s');
    if (!(await waitForState(page, 'Game', 20000))) throw new Error('the bot never started play');
    await page.waitForTimeout(1000);
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height];
    });
    const f0 = await page.evaluate(() => [window.gameFrames, window.benchStarts.length]);
    await page.waitForTimeout(kSeconds * 1000);
    const fps = ((await page.evaluate(() => window.gameFrames)) - f0[0]) / kSeconds;
    const starts = await page.evaluate((n) => window.benchStarts.slice(n), f0[1]);
    const intervals = starts.slice(1).map((t, i) => t - starts[i]);
    await page.evaluate(() => { window.benchFinish = true; });
    await page.waitForTimeout(kSeconds * 1000);
    const costs = await page.evaluate(() => window.benchCosts.slice(1));
    return { size, fps, intervals, costs };
  } finally {
    await browser.close();
  }
}

async function main() {
  const names = await readdir(buildDir);
  const pageName = names.find((n) => /^page(\.[0-9a-f]+)?\.js$/.test(n));
  if (!pageName) {
    console.log(`browser_pixel_ratio: no browser build in ${buildDir} (make web)`);
    return 1;
  }
  const pageText = await readFile(path.join(buildDir, pageName), 'utf8');
  if (!pageText.includes('const kMaxPixelRatio = 2;')) {
    console.log('browser_pixel_ratio: the page has no "const kMaxPixelRatio = 2;" to raise');
    return 1;
  }
  const server = await serve(buildDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const results = { 2: [], 3: [] };
  try {
    for (let i = 0; i < runs; i++) {
      for (const ratio of [2, 3]) results[ratio].push(await oneRun(url, ratio, pageName, pageText));
    }
  } finally {
    server.close();
  }
  const summary = {};
  const ms = (v) => `${v.toFixed(1)} ms`.padStart(10);
  console.log(`\n${'pixel ratio'.padEnd(12)} ${'drawn'.padStart(12)} ${'fps'.padStart(6)} ` +
              `${'frame'.padStart(10)} ${'frame p90'.padStart(10)} ${'page+GPU'.padStart(10)} ${'p90'.padStart(10)}`);
  for (const ratio of [2, 3]) {
    const all = results[ratio];
    const intervals = all.flatMap((r) => r.intervals), costs = all.flatMap((r) => r.costs);
    const s = {
      size: all[0].size.join(' x '),
      fps: percentile(all.map((r) => r.fps), 0.5),
      frame: percentile(intervals, 0.5), frame90: percentile(intervals, 0.9),
      cost: percentile(costs, 0.5), cost90: percentile(costs, 0.9),
    };
    summary[ratio] = s;
    console.log(`${String(ratio).padEnd(12)} ${s.size.padStart(12)} ${s.fps.toFixed(1).padStart(6)} ` +
                `${ms(s.frame)} ${ms(s.frame90)} ${ms(s.cost)} ${ms(s.cost90)}`);
  }
  const times = (a, b) => (a / b).toFixed(2);
  console.log(`at 3, for 2.25 times the pixels: a frame takes ${times(summary[3].frame, summary[2].frame)} times ` +
              `as long (median), the page's own part ${times(summary[3].cost, summary[2].cost)} times`);
  return 0;
}

process.exitCode = await main();
