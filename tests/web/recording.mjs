// Browser test of recordings: on a phone, with ?seed=7&record=1, a finger taps the title and
// slides the character into the dumbbells for a few seconds. The page keeps the recording
// (window.gameRecording) and offers it for download; played headless by the native game with the
// page's seed, it takes the same dumbbells, fights the same fights and reaches the same level.
// usage: node tests/web/recording.mjs BUILD_DIR     (exit status 0 when every check passed)
//   the native game: $GAME, else BUILD_DIR/../release/app/game
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import {
  check, finish, openGame, phone, touchSlide, waitFor, waitForState, withBrowser,
} from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const game = process.env.GAME || path.join(buildDir, '..', 'release', 'app', 'game');
const seed = 7;

// What the comparison looks at: the play, not the timing of the page's frames.
function play(trace, frames) {
  const within = trace.filter((e) => e.frame < frames);
  const pick = (kind, fields) => within.filter((e) => e.event === kind).map((e) =>
    fields.map((f) => e[f]).join(' '));
  return {
    pickups: pick('pickup', ['frame', 'id']),
    levels: pick('level', ['frame', 'from', 'to']),
    fights: pick('fight', ['frame', 'enemy', 'outcome']),
    results: pick('result', ['frame', 'sequence']),
  };
}

async function recordOnPhone(browser, baseUrl) {
  console.log(`phone: a touch attempt recorded (?seed=${seed}&record=1) and played headless`);
  if (!existsSync(game)) {
    check(false, 'the native game is built', `${game} is missing (set GAME)`);
    return;
  }
  const { context, page, errors, ready } = await openGame(browser, { ...phone, acceptDownloads: true },
    `${baseUrl}?seed=${seed}&record=1`);
  check(ready, 'the game starts');
  if (!ready) return context.close();
  const head = await page.evaluate(() => window.gameRecording.slice(0, 2).map((l) => JSON.parse(l)));
  check(head.length === 2 && head[0].seed === seed, 'the recording begins with the page\'s seed',
    JSON.stringify(head));
  check(head[1] && head[1].screen && head[1].screen.width === 780 && head[1].screen.height === 1688,
    'then the phone\'s screen', JSON.stringify(head[1]));

  check(await waitForState(page, 'Title', 10000), 'the title shows');
  await page.touchscreen.tap(195, 420);
  check(await waitForState(page, 'Game', 6000), 'a tap on the title starts play');
  // Up and a little left, into the first cluster, held for a few seconds.
  const cdp = await context.newCDPSession(page);
  const lift = await touchSlide(cdp, page, { x: 195, y: 650 }, { x: 141, y: 566 });
  await waitFor(page, () => window.gameTrace.filter((e) => e.event === 'pickup').length >= 3, 8000);
  await page.waitForTimeout(1500);
  await lift();
  await page.waitForTimeout(500);

  // The recording and the trace as far as the same frame.
  const seen = await page.evaluate(() => ({
    frames: window.gameFrames, recording: window.gameRecording.slice(), trace: window.gameTrace.slice() }));
  const browserPlay = play(seen.trace, seen.frames);
  check(browserPlay.pickups.length >= 3, 'the slide took dumbbells', JSON.stringify(browserPlay));
  const lengths = seen.recording.filter((l) => l.includes('"dt"')).length;
  check(lengths > seen.frames / 2, 'the recording holds the frames\' own lengths', `${lengths} of ${seen.frames}`);

  // The page offers the recording as a file.
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 5000 }),
    page.click('#save-recording')]);
  const saved = await readFile(await download.path(), 'utf8');
  const savedLines = saved.split('\n').filter((l) => l);
  check(download.suggestedFilename() === 'recording.jsonl', 'the download is named recording.jsonl',
    download.suggestedFilename());
  check(savedLines.length >= seen.recording.length &&
    savedLines.slice(0, seen.recording.length).join('\n') === seen.recording.join('\n'),
    'the download holds the recording', `${savedLines.length} lines, ${seen.recording.length} seen`);
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();

  // Played headless with the page's seed.
  const dir = await mkdtemp(path.join(os.tmpdir(), 'recording-'));
  const rec = path.join(dir, 'recording.jsonl');
  const tracePath = path.join(dir, 'trace.jsonl');
  await writeFile(rec, seen.recording.join('\n') + '\n');
  const r = spawnSync(game, ['--headless', '--replay', rec, '--seed', String(seed), '--frames',
    String(seen.frames), '--trace', tracePath], { encoding: 'utf8' });
  check(r.status === 0, 'the native game plays the recording', r.stderr);
  if (r.status !== 0) return;
  const trace = (await readFile(tracePath, 'utf8')).split('\n').filter((l) => l).map((l) => JSON.parse(l));
  const replayPlay = play(trace, seen.frames);
  for (const what of ['pickups', 'levels', 'fights', 'results']) {
    check(JSON.stringify(replayPlay[what]) === JSON.stringify(browserPlay[what]),
      `played again headless, the same ${what}`,
      `browser ${JSON.stringify(browserPlay[what])}, headless ${JSON.stringify(replayPlay[what])}`);
  }
}

await withBrowser(buildDir, async (browser, baseUrl) => {
  await recordOnPhone(browser, baseUrl);
});
process.exit(finish() ? 0 : 1);
