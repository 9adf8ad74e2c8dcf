// Shared pieces of the browser tests: the system's Chromium through playwright-core, a phone's
// screen and touch, the game's state and screen through window.brickhaul, and touches sent as
// the browser's own touch events.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import {chromium} from 'playwright-core';

// Chromium from BH_CHROMIUM, else the first chromium on PATH.
export function chromiumPath() {
  if (process.env.BH_CHROMIUM) return process.env.BH_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium found on PATH (set BH_CHROMIUM)');
}

const args = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic',
  // Software WebGL 2 (SwiftShader) where no GPU is.
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

// Playwright passes --no-sandbox itself; Chromium needs it only as root anyway.
export async function launch() {
  return chromium.launch({executablePath: chromiumPath(), headless: true, args});
}

// A browser on a profile folder of its own (`dir`), with one context of `options`. Every one of
// its processes carries the folder on its command line, which tells them from other browsers'.
export async function launchInProfile(dir, options) {
  return chromium.launchPersistentContext(dir, {executablePath: chromiumPath(), headless: true,
                                                args, ...options});
}

export const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true};

// Collects the page's console; `errors` are the game's error lines and the page's faults.
export function watchConsole(page, log) {
  const seen = {lines: [], errors: []};
  page.on('console', (m) => {
    const line = `${m.type()}: ${m.text()}`;
    seen.lines.push(line);
    if (log) fs.appendFileSync(log, line + '\n');
    if (m.type() === 'error') seen.errors.push(m.text());
  });
  page.on('pageerror', (e) => {
    seen.errors.push(`page error: ${e.message}`);
    if (log) fs.appendFileSync(log, `pageerror: ${e.message}\n`);
  });
  return seen;
}

export function state(page) {
  return page.evaluate(() => window.brickhaul && window.brickhaul.state());
}

// Waits until `test(state)` holds, polling the game; fails with the last state seen.
export async function waitForState(page, what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page).catch(() => null);
    if (last && test(last)) return last;
    await page.waitForTimeout(200);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

// A finger held on the screen, moved by touch events (CSS pixels).
export async function touchDown(page, x, y) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id: 1}]});
  return {
    move: (mx, my) => cdp.send('Input.dispatchTouchEvent',
                               {type: 'touchMove', touchPoints: [{x: mx, y: my, id: 1}]}),
    up: async () => {
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      await cdp.detach();
    },
  };
}

// The game's screen: its texts and the buttons a tap reaches (web/platform.js).
export function screen(page) {
  return page.evaluate(() => window.brickhaul && window.brickhaul.screen());
}

// Waits until `predicate(arg)` holds in the page, checked every 100 ms; fails with what the page
// showed last (the game's state and screen, the page's problem text).
export async function waitInPage(page, what, predicate, arg, timeoutMs) {
  try {
    await page.waitForFunction(predicate, arg, {polling: 100, timeout: timeoutMs});
  } catch (e) {
    const last = await page.evaluate(() => ({
      state: window.brickhaul && window.brickhaul.state(),
      screen: window.brickhaul && window.brickhaul.screen(),
      problem: document.getElementById('problem').hidden
        ? null : document.getElementById('problem-text').textContent,
    })).catch((err) => String(err));
    throw new Error(`timed out waiting for ${what} (${e.message.split('\n')[0]}); the page: ` +
                    JSON.stringify(last));
  }
}

// Waits until the game has stepped `count` more frames than it had.
export async function framesPass(page, count, timeoutMs) {
  const from = (await state(page)).frame;
  await waitInPage(page, `${count} frames after frame ${from}`,
                   (until) => window.brickhaul.state().frame >= until, from + count, timeoutMs);
}

// A tap at a place on the canvas given as fractions of it from its top left: the finger goes
// down, stays for two frames, and lifts.
export async function tapAt(page, x, y, timeoutMs) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const finger = await touchDown(page, box.left + x * box.width, box.top + y * box.height);
  await framesPass(page, 2, timeoutMs);
  await finger.up();
}

// Taps the game's button whose object is called `name` once it stands still (a panel that
// opens moves its buttons for a few frames).
export async function tapButton(page, name, timeoutMs) {
  const find = async () => {
    const shown = await screen(page);
    return {shown, button: shown && shown.buttons.find((b) => b.name === name)};
  };
  let {shown, button} = await find();
  for (const end = Date.now() + timeoutMs; Date.now() < end;) {
    await framesPass(page, 3, timeoutMs);
    const now = await find();
    if (button && now.button && now.button.x === button.x && now.button.y === button.y) {
      return tapAt(page, button.x, button.y, timeoutMs);
    }
    ({shown, button} = now);
  }
  throw new Error(`no button '${name}' standing on the screen: ${JSON.stringify(shown)}`);
}
