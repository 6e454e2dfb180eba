// Browser test of the canvas's text fields and scroll view (the "ShowcaseFields" scene): on a
// phone, a tap on a number field puts a focused page input over it (so the phone's keyboard
// opens), what is typed there reaches the field and Enter ends the edit; a drag that begins on
// the button scrolls and presses nothing, a tap still presses it. On a desktop, the page input
// follows its field as the mouse wheel scrolls it, and Escape puts the text back.
// usage: node tests/web/text_fields.mjs BUILD_DIR     (exit status 0 when every check passed)
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { check, desktop, finish, openGame, phone, touchSlide, waitFor, withBrowser } from './lib/harness.mjs';

const buildDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.env.WEB_TEST_OUT || path.join(buildDir, '..', 'web-test'));

const logs = (page) => page.evaluate(() =>
  window.gameTrace.filter((e) => e.event === 'log').map((e) => e.text));
const waitForLog = (page, text, timeout = 5000) =>
  waitFor(page, (t) => window.gameTrace.some((e) => e.event === 'log' && e.text === t), timeout, text);
const count = async (page, text) => (await logs(page)).filter((t) => t === text).length;

// Where the scene says a field lies (screen pixels, y up), as CSS pixels of the page.
async function fieldBox(page, name) {
  const line = (await logs(page)).find((t) => t.startsWith(`Field ${name} at `));
  if (!line) return null;
  const [x, y, w, h] = line.split(' ').slice(3).map(Number);
  return page.evaluate(([x, y, w, h]) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    const kx = r.width / c.width, ky = r.height / c.height;
    return { x: r.left + x * kx, y: r.top + (c.height - y - h) * ky, w: w * kx, h: h * ky };
  }, [x, y, w, h]);
}
const centre = (b) => ({ x: b.x + b.w / 2, y: b.y + b.h / 2 });

// The page's input: whether it has the focus, its kind and where it lies.
const pageInput = (page) => page.evaluate(() => {
  const e = document.getElementById('text-input');
  if (!e) return null;
  const r = e.getBoundingClientRect();
  return {
    focused: document.activeElement === e, shown: e.style.display !== 'none',
    mode: e.inputMode, value: e.value, x: r.left, y: r.top, w: r.width, h: r.height,
  };
});
const near = (a, b, tol = 2) => Math.abs(a - b) <= tol;

async function open(browser, baseUrl, device, label) {
  const game = await openGame(browser, device, `${baseUrl}?scene=ShowcaseFields`);
  check(game.ready, `${label}: the scene starts`);
  const placed = game.ready && (await waitFor(game.page, () =>
    window.gameTrace.some((e) => e.event === 'log' && e.text.startsWith('Field F11 at ')), 5000));
  check(placed, `${label}: the scene tells where its fields are`);
  return { ...game, ok: game.ready && placed };
}

async function phoneChecks(browser, baseUrl) {
  console.log('phone: a number field, the page input and the keyboard; dragging the view');
  const { context, page, errors, ok } = await open(browser, baseUrl, phone, 'phone');
  if (!ok) return context.close();
  const f0 = await fieldBox(page, 'F0');

  await page.touchscreen.tap(centre(f0).x, centre(f0).y);
  const focused = await waitFor(page, () => document.activeElement?.id === 'text-input', 3000);
  check(focused, 'a tap on the field focuses a page input (the phone shows its keyboard)');
  let input = await pageInput(page);
  check(input && input.mode === 'decimal', 'it asks for the decimal keyboard', JSON.stringify(input));
  check(input && near(input.x, f0.x) && near(input.y, f0.y) && near(input.w, f0.w) && near(input.h, f0.h),
        'and lies over the field', `${JSON.stringify(input)} vs ${JSON.stringify(f0)}`);
  check(input && input.value === '0', 'holding the field\'s text', input && input.value);

  await page.keyboard.press('Backspace');
  await page.keyboard.type('12.5x', { delay: 30 });
  const typed = await waitForLog(page, 'Field F0 changed to 12.5');
  check(typed, 'what is typed there reaches the field, through its checks', (await logs(page)).slice(-4).join(' | '));
  await page.waitForTimeout(200);
  await mkdir(outDir, { recursive: true });
  await page.screenshot({ path: path.join(outDir, 'fields_typing_phone.png') });
  check((await pageInput(page)).value === '12.5', 'the page input shows the field\'s text again',
        (await pageInput(page)).value);
  await page.keyboard.press('Enter');
  const ended = await waitForLog(page, 'Field F0 ended at 12.5');
  check(ended, 'Enter ends the edit as the field reports it');
  await page.waitForTimeout(300);
  input = await pageInput(page);
  check(input && !input.focused && !input.shown, 'and the page input goes away', JSON.stringify(input));
  check((await count(page, 'Field F0 ended at 12.5')) === 1, 'the edit ends once');

  // The button's row is just above the field's: rows are 170 canvas units apart plus 10 of
  // spacing, and the field is 136 units high. A tap presses it.
  const unit = f0.h / 136;
  const button = { x: 195, y: centre(f0).y - 180 * unit };
  await page.touchscreen.tap(button.x, button.y);
  check(await waitForLog(page, 'Button pressed'), 'a tap on the button presses it');

  // A drag that begins on the button scrolls the view and presses nothing.
  const cdp = await context.newCDPSession(page);
  const steps = 10, rise = 150;
  const lift = await touchSlide(cdp, page, button, { x: button.x, y: button.y - rise }, { steps, hold: 60, pause: 30 });
  await page.waitForTimeout(30);
  await lift();
  await page.waitForTimeout(300);
  check((await count(page, 'Button pressed')) === 1, 'a drag that starts on the button presses nothing');
  // The fields have moved up with the content (all but the drag's first 0.1 inch, 16 CSS
  // pixels here, which only told it from a tap): tapping where the next one is now edits it.
  const f1 = await fieldBox(page, 'F1');
  await page.touchscreen.tap(centre(f1).x, centre(f1).y - (rise - 20));
  const refocused = await waitFor(page, () => document.activeElement?.id === 'text-input', 3000);
  input = await pageInput(page);
  const shift = refocused ? f1.y - input.y : 0;
  check(refocused && shift > rise - 40 && shift < rise - 10, 'the drag scrolled the content up with the finger',
        `moved ${shift.toFixed(1)} CSS px`);
  await page.keyboard.press('Enter');
  check(await waitForLog(page, 'Field F1 ended at 0'), 'and that field is edited');
  await page.screenshot({ path: path.join(outDir, 'fields_scrolled_phone.png') });
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

async function desktopChecks(browser, baseUrl) {
  console.log('desktop: the page input follows its field as the wheel scrolls; Escape');
  const { context, page, errors, ok } = await open(browser, baseUrl, desktop, 'desktop');
  if (!ok) return context.close();
  const f1 = await fieldBox(page, 'F1');
  await page.mouse.move(centre(f1).x, centre(f1).y);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.up();
  const focused = await waitFor(page, () => document.activeElement?.id === 'text-input', 3000);
  check(focused, 'a click on the field focuses the page input');
  const before = await pageInput(page);
  await page.mouse.wheel(0, 100);  // one notch toward the user: further down the content
  await waitFor(page, (y) => {
    const e = document.getElementById('text-input');
    return e && e.getBoundingClientRect().top < y - 10;
  }, 3000, before.y);
  const after = await pageInput(page);
  // A notch is 120 canvas units; the canvas is 720 CSS pixels for 1920 units.
  const expected = 120 * (720 / 1920);
  check(after && near(before.y - after.y, expected, 3) && near(after.x, before.x),
        'the wheel scrolls the field and the page input follows it',
        `moved ${(before.y - after.y).toFixed(1)} CSS px, expected ${expected}`);
  check(after && after.focused, 'and keeps the focus');
  await page.keyboard.type('7');
  check(await waitForLog(page, 'Field F1 changed to 07'), 'typing goes into the field');
  await page.keyboard.press('Escape');
  check(await waitForLog(page, 'Field F1 ended at 0'), 'Escape puts the text back and ends the edit');
  check(!(await pageInput(page)).shown, 'the page input goes away');
  check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  await context.close();
}

await withBrowser(buildDir, async (browser, baseUrl) => {
  await phoneChecks(browser, baseUrl);
  await desktopChecks(browser, baseUrl);
});
process.exit(finish() ? 0 : 1);
