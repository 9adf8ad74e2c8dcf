// The web build in a phone's browser, end to end: headless Chromium emulating a 390x844 phone
// at pixel ratio 3 with touch. Loads the page, starts the game with a tap, drives with a touch
// drag, lets the autopilot bring logs to the pile, reloads and finds the pile again, lets it
// deliver to the workshop and finds the delivery after a reload, hides the page (the game
// pauses), turns the phone (screenshots of both orientations are kept for people to look at)
// and loads the game again with the server stopped (the service worker's copy).
//   BH_WEB_DIR (build/web) is served; screenshots and the console go to BH_WEB_SHOTS.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';

import {serve} from '../serve.mjs';
import {framesPass, launch, phone, state, touchDown, waitForState, waitInPage, watchConsole}
  from './browser.mjs';

const root = path.resolve(import.meta.dirname, '../..');
const webDir = process.env.BH_WEB_DIR || path.join(root, 'build/web');
const shots = process.env.BH_WEB_SHOTS || path.join(root, 'build/web-test');
// The page as hidden (another app in front, the phone locked) or shown again, as the browser
// reports it.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                        get: () => (h ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Software WebGL draws slowly: generous bounds on waiting, none on speed.
const kStart = 90000;

describe('web build on a phone', {concurrency: false}, () => {
  let server, browser, context, page, seen, base;

  before(async () => {
    fs.mkdirSync(shots, {recursive: true});
    fs.rmSync(path.join(shots, 'console.txt'), {force: true});
    server = await serve(webDir);
    base = `http://127.0.0.1:${server.address().port}/`;
    browser = await launch();
    context = await browser.newContext(phone);
    page = await context.newPage();
    seen = watchConsole(page, path.join(shots, 'console.txt'));
  });

  after(async () => {
    await browser?.close();
    server?.close();
  });

  it('loads, shows the title screen and draws at the phone\'s pixel ratio', async () => {
    await page.goto(base + '?seed=3');
    const s = await waitForState(page, 'the level', (s) => s.playing && s.frame > 20 && s.vehicle,
                                 kStart);
    assert.equal(s.persistent, true, 'the save is on persistent browser storage');
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height];
    });
    assert.deepEqual(canvas, [1170, 2532]);
    assert.ok(seen.lines.some((l) => /render: OpenGL ES 3\.0/.test(l)),
              'the renderer\'s start-up line reaches the console');
    assert.equal(await page.evaluate(() => document.getElementById('loading').hidden), true);
  });

  it('a tap starts the game and a touch drag drives the vehicle', async () => {
    const start = await state(page);
    const tap = await touchDown(page, 195, 600);
    await framesPass(page, 2, kStart);
    await tap.up();
    await framesPass(page, 30, kStart);
    // Up and to the left on the screen, held until the vehicle has driven 3 m.
    const finger = await touchDown(page, 195, 620);
    for (let i = 1; i <= 10; ++i) {
      await finger.move(195 - 6 * i, 620 - 12 * i);
      await framesPass(page, 1, kStart);
    }
    const driven = (s) => Math.hypot(s.vehicle[0] - start.vehicle[0],
                                     s.vehicle[2] - start.vehicle[2]);
    const moved = await waitForState(page, 'the vehicle driving 3 m', (s) => driven(s) > 3,
                                     kStart);
    await finger.up();
    fromDrive = moved.pile?.log ?? 0;
  });

  let fromDrive = 0;
  let carried = 0;
  it('logs from the forest reach the pile', async () => {
    // The autopilot drives the rest of the way and harvests, through the same touch input;
    // more logs than the drive brought (they come back from the save) are its own.
    await page.goto(base + '?seed=3&autopilot=1');
    const s = await waitForState(page, 'logs on the pile',
                                 (s) => (s.pile?.log ?? 0) > fromDrive, 240000);
    carried = s.pile.log;
  });

  it('keeps the progress across a reload', async () => {
    // The player leaves (the page is hidden: the game saves), then opens the game again.
    await setHidden(page, true);
    await waitForState(page, 'the save handed over', (s) => s.background && !s.saving, 10000);
    await page.goto(base + '?seed=3');
    const s = await waitForState(page, 'the pile restored', (s) => s.playing && s.frame > 5 &&
                                 (s.pile?.log ?? 0) > 0, kStart);
    assert.ok(s.pile.log >= 1 && s.pile.log <= carried + 10,
              `logs on the pile after the reload: ${s.pile.log} (had ${carried})`);
  });

  it('the autopilot delivers logs to the workshop, and the delivery outlasts a reload',
     async () => {
       // Items the workshop's stored order has been given (its snapshot after each step).
       const delivered = () => {
         const order = window.brickhaul.stored()?.workshop_orderString;
         return order ? JSON.parse(order).parts.reduce(
           (n, p) => n + p.resourceCount_default - p.currentResourceCount, 0) : 0;
       };
       await page.goto(base + '?seed=3&autopilot=1');
       await waitInPage(page, 'a delivery to the workshop', delivered, null, 240000);
       const given = await page.evaluate(delivered);
       await setHidden(page, true);
       await waitForState(page, 'the save handed over', (s) => s.background && !s.saving, 10000);
       await page.goto(base + '?seed=3');
       await waitForState(page, 'the level again', (s) => s.playing && s.frame > 20 && s.vehicle,
                          kStart);
       const kept = await page.evaluate(delivered);
       assert.ok(kept >= given, `delivered ${given} before the reload, ${kept} after it`);
     });

  it('pauses while the page is hidden and goes on when it is shown', async () => {
    await setHidden(page, true);
    const hidden = await waitForState(page, 'the background', (s) => s.background, 10000);
    // The browser goes on drawing its frames; the game would step in each of them.
    await page.evaluate(() => new Promise((resolve) => {
      let n = 0;
      const tick = () => (++n >= 60 ? resolve() : requestAnimationFrame(tick));
      requestAnimationFrame(tick);
    }));
    const still = await state(page);
    assert.equal(still.frame, hidden.frame, 'no frame is stepped in the background');
    assert.equal(still.saving, false, 'the save was handed to the browser');
    await setHidden(page, false);
    await waitForState(page, 'frames again', (s) => !s.background && s.frame > still.frame + 5,
                       20000);
  });

  it('follows the phone into landscape; screenshots of both orientations', async () => {
    await page.screenshot({path: path.join(shots, 'portrait.png')});
    await page.setViewportSize({width: 844, height: 390});
    await page.waitForFunction(() => document.getElementById('canvas').width === 2532, null,
                               {timeout: 20000});
    const s = await state(page);
    await waitForState(page, 'frames in landscape', (t) => t.frame > s.frame + 10, 20000);
    await page.screenshot({path: path.join(shots, 'landscape.png')});
    assert.equal(await page.evaluate(() => document.getElementById('canvas').height), 1170);
    await page.setViewportSize(phone.viewport);
  });

  it('starts offline after one visit', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    const closed = new Promise((resolve) => server.close(resolve));
    server.closeAllConnections();
    await closed;
    await page.reload();
    await waitForState(page, 'the level from the offline copy',
                       (s) => s.playing && s.frame > 20 && s.vehicle, kStart);
    await page.screenshot({path: path.join(shots, 'offline.png')});
  });

  it('logged no error', () => {
    assert.deepEqual(seen.errors, []);
  });
});
