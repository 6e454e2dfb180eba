// Browser test of the attempts' report page (--report FILE.html): the desktop game writes pages
// for random attempts on the built-in course, for a sweep and for a grid; each is opened in
// headless Chromium, which must find the course drawn (the ground, the clusters, the enemies with
// their levels, the boss, the numbered walls), the marks of where the attempts ended agreeing
// with the JSON report written beside it, the histograms, the sweep's chart or table, and no
// request for anything outside the page.
// usage: node tests/web/lab_report.mjs BUILD_DIR   (the game is BUILD_DIR/../release/app/game,
//        or $GAME)
import { execFileSync } from 'node:child_process';
import { mkdtemp, mkdir, readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { check, decodePng, finish, launch, serve } from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.env.WEB_TEST_OUT || path.join(buildDir, '..', 'web-test'));
const game = process.env.GAME || path.join(buildDir, '..', 'release', 'app', 'game');

async function makeReport(dir, name, args) {
  const html = path.join(dir, `${name}.html`), json = path.join(dir, `${name}.json`);
  execFileSync(game, ['--headless', ...args, '--report', html, '--report', json], { stdio: ['ignore', 'ignore', 'inherit'] });
  return { url: `${name}.html`, report: JSON.parse(await readFile(json, 'utf8')) };
}

async function open(browser, base, url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [], requests = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('request', (r) => requests.push(r.url()));
  await page.goto(base + url);
  return { page, errors, requests };
}

async function courseChecks(browser, base, { url, report }, label) {
  console.log(label);
  const { page, errors, requests } = await open(browser, base, url);
  const title = await page.title();
  check(title.includes(`${report.attempts} attempts by ${report.player}`) && title.includes('course.json'),
        'the title names the course, the attempts and the player', title);
  const meta = await page.$eval('header .meta', (e) => e.textContent);
  check(meta.includes(report.started.slice(0, 10)), 'the header gives the date', meta);

  const course = await page.evaluate(() => {
    const svg = document.getElementById('course');
    const ground = svg.querySelector('rect.ground').getBBox();
    const inside = (b) => b.x >= ground.x - 0.5 && b.y >= ground.y - 0.5 &&
      b.x + b.width <= ground.x + ground.width + 0.5 && b.y + b.height <= ground.y + ground.height + 0.5;
    const marks = [...svg.querySelectorAll('.mark')];
    return {
      ground: { w: ground.width, h: ground.height },
      clusters: svg.querySelectorAll('.cluster').length,
      enemies: [...svg.querySelectorAll('.enemy')].map((e) => ({
        level: e.dataset.level, shown: e.querySelector('text.level').textContent,
        name: e.querySelector('text.name').textContent })),
      boss: svg.querySelector('.boss')?.dataset.level,
      walls: [...svg.querySelectorAll('.wall text')].map((t) => t.textContent),
      marks: marks.length,
      ended: marks.reduce((n, m) => n + Number(m.dataset.n), 0),
      kinds: [...new Set(marks.map((m) => m.dataset.cause))],
      outside: marks.filter((m) => !inside(m.getBBox())).length,
      legend: [...document.querySelectorAll('.legend li[data-cause]')].map((li) => ({
        cause: li.dataset.cause, n: Number(li.querySelector('b').textContent.replace(/\D/g, '')) })),
      bars: { levels: document.querySelectorAll('#levels .bar').length,
              walls: document.querySelectorAll('#walls .bar').length,
              causes: document.querySelectorAll('#causes .cause').length },
    };
  });
  check(course.ground.w > 900 && course.ground.h > 150, 'the ground is drawn across the page', JSON.stringify(course.ground));
  check(course.clusters === 6, 'six dumbbell clusters', `${course.clusters}`);
  const levels = course.enemies.map((e) => e.level).join(',');
  check(levels === '3,9,24,36,62', 'the five enemies with their levels', levels);
  check(course.enemies.every((e) => e.shown === e.level || e.shown === '?') &&
        course.enemies.map((e) => e.name).join(',') === 'Enemy0,Enemy1,Enemy2,Enemy3,Enemy5',
        'each enemy is labelled with its name and level', JSON.stringify(course.enemies));
  check(course.boss === '40', 'the boss with its level', `${course.boss}`);
  check(course.walls.join(',') === Array.from({ length: 14 }, (_, i) => i + 11).join(','),
        'the fourteen walls numbered from 11', course.walls.join(','));
  const placed = report.per_attempt.filter((a) => a.position).length;
  check(course.marks > 0 && course.ended === placed, 'the marks hold every attempt that ended somewhere',
        `${course.marks} marks holding ${course.ended} of ${placed}`);
  check(course.outside === 0, 'every mark lies on the ground', `${course.outside} outside`);
  const legendTotal = course.legend.reduce((n, l) => n + l.n, 0);
  check(legendTotal === report.attempts, 'the legend counts every attempt by what ended it',
        JSON.stringify(course.legend));
  const clearsInLegend = course.legend.find((l) => l.cause === 'clear');
  check(clearsInLegend && clearsInLegend.n === report.clears, 'and its clears are the report\'s', JSON.stringify(clearsInLegend));
  check(course.bars.levels === report.level_reached.length && course.bars.walls === report.walls_broken.length,
        'the histograms of levels and walls have the report\'s bins', JSON.stringify(course.bars));
  check(course.bars.causes === Math.min(14, Object.keys(report.failures_by_cause).length),
        'the failures by cause, one bar each', `${course.bars.causes}`);
  const foreign = requests.filter((r) => r !== base + url);
  check(foreign.length === 0, 'the page asks for nothing outside itself', foreign.join(' '));
  const shot = await page.screenshot({ path: path.join(outDir, `lab_${url.replace('.html', '')}.png`), fullPage: true });
  const img = decodePng(shot);
  check(img.height > 1200, 'the page is a whole report, not a blank one', `${img.width} x ${img.height}`);
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  return page;
}

async function sweepChecks(browser, base, made) {
  const page = await courseChecks(browser, base, made, 'a sweep of Enemy2\'s level, by the bot');
  const points = await page.$$eval('#sweep .point', (ps) => ps.map((p) => ({ v: p.dataset.value, rate: Number(p.dataset.clearRate) })));
  const want = made.report.sweep.map((e) => ({ v: String(Object.values(e.values)[0]), rate: e.clears / e.attempts }));
  check(points.length === want.length && points.every((p, i) => p.v === want[i].v && Math.abs(p.rate - want[i].rate) < 1e-4),
        'the clear rate is drawn at every swept value', JSON.stringify(points));
  const swept = await page.$eval('#course .swept', (g) => g.textContent).catch(() => '');
  check(swept.includes('swept 10–40'), 'the swept enemy shows its range of levels', swept);
  await page.close();
}

async function gridChecks(browser, base, made) {
  const page = await courseChecks(browser, base, made, 'a grid of the boss\'s level and the speed, by random input');
  const cells = await page.$$eval('#grid td', (tds) => tds.map((td) => Number(td.dataset.clearRate)));
  const want = made.report.sweep.map((e) => e.clears / e.attempts);
  check(cells.length === want.length && cells.every((c, i) => Math.abs(c - want[i]) < 1e-4),
        'the grid shows every point\'s clear rate, rows by the first member', JSON.stringify(cells));
  await page.close();
}

await mkdir(outDir, { recursive: true });
if (!existsSync(game)) {
  check(false, 'the desktop game is built', game);
} else {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'lab-page-'));
  const random = await makeReport(dir, 'random', ['--random-input', '--attempts', '48', '--jobs', '4']);
  const sweep = await makeReport(dir, 'sweep', ['--autoplay', '--attempts', '2', '--jobs', '4',
    '--sweep', 'course.json:slots[2].enemy.level=10:40:10']);
  const grid = await makeReport(dir, 'grid', ['--random-input', '--attempts', '3', '--jobs', '4',
    '--sweep', 'course.json:boss.level=30:50:10', '--sweep', 'tuning.json:player.moveSpeedRate=4:6:1']);
  const server = await serve(dir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  let browser;
  try {
    browser = await launch();
    const page = await courseChecks(browser, base, random, 'random attempts on the built-in course');
    await page.close();
    await sweepChecks(browser, base, sweep);
    await gridChecks(browser, base, grid);
  } catch (e) {
    check(false, 'the page test ran to the end', e.stack || String(e));
  } finally {
    if (browser) await browser.close();
    server.close();
  }
}
process.exit(finish() ? 0 : 1);
