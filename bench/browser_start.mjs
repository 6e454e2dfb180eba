// The browser version's start and size, each printed beside its target:
//   - the first frame from navigation: the time from the page's navigation to the game's first
//     drawn frame (window.gameReady), in a fresh headless Chromium each run (a new browser, an
//     empty cache), as a phone (touch, pixel ratio 3); the median of the runs, with when the
//     program arrived and how long the WebGL context took to make
//   - for comparison, the same for a blank page that only makes a WebGL2 context of the game's
//     size and clears it, at once: what the browser's GPU start alone costs on this machine
//   - the size of the whole build, gzip-compressed: every file a first visit downloads (the
//     service worker's set with it), and of that what the first frame waits for (the page, its
//     script and the program)
// usage: node bench/browser_start.mjs [BUILD_DIR] [RUNS]      (default build/web, 7 runs)
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, markFirstFrame, openGame, phone, serve } from '../tests/web/lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const runs = Number(process.argv[3] || 7);
const kFirstFrameTargetMs = 350;
const kSizeTargetKB = 400;

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};

// Marks, in the page's own clock, the making of the WebGL context, before the page's scripts run.
function markContext() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    const t0 = performance.now();
    const ctx = getContext.call(this, kind, ...rest);
    if (kind === 'webgl2' && window.benchContextMs === undefined) {
      window.benchContextMs = performance.now() - t0;
    }
    return ctx;
  };
}

async function oneRun(url) {
  const browser = await launch();
  try {
    const { page, ready } = await openGame(browser, phone, url, { initScript: [markFirstFrame, markContext] });
    if (!ready) throw new Error('no first frame within 30 s');
    return await page.evaluate(() => {
      const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('.wasm'));
      return {
        firstFrame: window.firstFrameAt,
        context: window.benchContextMs ?? NaN,
        wasmArrived: wasm ? wasm.responseEnd : NaN,
      };
    });
  } finally {
    await browser.close();
  }
}

// A blank page in a fresh browser: a WebGL2 context as the game makes it (the phone's drawing
// size, the pixel ratio held at 2 as the game holds it), cleared and read back at once.
async function blankRun() {
  const browser = await launch();
  try {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    await page.goto('about:blank');
    return await page.evaluate(([w, h]) => {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      document.body.appendChild(canvas);
      const gl = canvas.getContext('webgl2', { alpha: false, depth: true, antialias: true });
      if (!gl) return NaN;
      gl.clearColor(0.6, 0.8, 0.95, 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
      return performance.now();
    }, [phone.viewport.width * 2, phone.viewport.height * 2]);
  } finally {
    await browser.close();
  }
}

// The build's files (not the compressed copies a distribution adds beside them).
async function buildFiles() {
  return (await readdir(buildDir)).filter((n) => !/\.(br|gz)$/.test(n)).sort();
}

async function buildSize(files) {
  let raw = 0, gz = 0, start = 0;
  for (const name of files) {
    const bytes = await readFile(path.join(buildDir, name));
    const size = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += size;
    if (name === 'index.html' || /^(page|game)\..*\.(js|wasm)$/.test(name)) start += size;
  }
  return { raw, gz, start };
}

async function main() {
  const files = await buildFiles().catch(() => []);
  if (!files.some((n) => n.endsWith('.wasm'))) {
    console.log(`browser_start: no browser build in ${buildDir} (make web)`);
    return 1;
  }
  const server = await serve(buildDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const samples = [];
  const blank = [];
  let error = '';
  try {
    await oneRun(url);  // the first start of a browser on this machine warms the disk cache
    // Turn about, so that the machine's ups and downs fall on both alike.
    for (let i = 0; i < runs; i++) {
      samples.push(await oneRun(url));
      blank.push(await blankRun());
    }
  } catch (e) {
    error = String(e.message || e);
  } finally {
    server.close();
  }
  const size = await buildSize(files);

  // Each figure's median over the runs, once.
  const m = samples.length ? {
    first: median(samples.map((s) => s.firstFrame)),
    arrived: median(samples.map((s) => s.wasmArrived)),
    context: median(samples.map((s) => s.context)),
    rest: median(samples.map((s) => s.firstFrame - s.context)),
    blank: median(blank),
  } : null;

  const row = (what, measured, target, verdict) =>
    console.log(`${what.padEnd(50)} ${measured.padStart(10)} ${target.padStart(10)}  ${verdict}`);
  console.log(`\n${'figure'.padEnd(50)} ${'measured'.padStart(10)} ${'target'.padStart(10)}`);
  if (m) {
    row('browser: navigation to the first frame', `${m.first.toFixed(0)} ms`,
        `< ${kFirstFrameTargetMs} ms`, m.first < kFirstFrameTargetMs ? 'holds' : 'MISSED');
    row('  of which: the program arrived at', `${m.arrived.toFixed(0)} ms`, '', '');
    row('  of which: making the WebGL context', `${m.context.toFixed(0)} ms`, '', '');
    row('  the rest (the page, the program, the game)', `${m.rest.toFixed(0)} ms`, '', '');
    row('a blank page: a WebGL2 context made and cleared', `${m.blank.toFixed(0)} ms`, '', '');
  } else {
    row('browser: navigation to the first frame', '-', `< ${kFirstFrameTargetMs} ms`, `(${error})`);
  }
  const kb = size.gz / 1000;
  row('browser build, gzip-compressed', `${kb.toFixed(0)} KB`, `< ${kSizeTargetKB} KB`,
      kb < kSizeTargetKB ? 'holds' : 'MISSED');
  row('  of which the first frame waits for', `${(size.start / 1000).toFixed(0)} KB`, '', '');
  row('  uncompressed', `${(size.raw / 1000).toFixed(0)} KB`, '', '');

  // The same figures as the native benchmarks print theirs, for run-bench's table: a figure
  // beside its limit (a value of null was not measured, and misses it), or beside none.
  const target = (name, value, unit, note, limit) => {
    const measured = value === null ? '-' : value.toFixed(3);
    const head = `target  ${name.padEnd(56)} ${measured.padStart(10)} ${unit.padEnd(6)} `;
    if (limit === undefined) {
      console.log(`${head}${''.padEnd(14)} ${note}`);
      return;
    }
    const held = value !== null && value < limit ? '[held]' : '[MISSED]';
    console.log(`${head}${`< ${limit} ${unit}`.padEnd(14)} ${held}  ${note}`);
  };
  if (m) {
    target('browser.first_frame_ms', m.first, 'ms', 'navigation to the first frame, fresh headless Chromium',
           kFirstFrameTargetMs);
    target('browser.blank_context_ms', m.blank, 'ms',
           "a blank page's WebGL2 context made and cleared: the browser's GPU start");
  } else {
    target('browser.first_frame_ms', null, 'ms', `(${error})`, kFirstFrameTargetMs);
  }
  target('browser.build_gzip_kb', kb, 'KB', 'the whole browser build, gzip', kSizeTargetKB);
  target('browser.first_frame_gzip_kb', size.start / 1000, 'KB', 'what the first frame waits for, gzip');
  return 0;
}

process.exitCode = await main();
