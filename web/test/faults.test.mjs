// The web build when the browser falls short or the player does what phones allow, in headless
// Chromium emulating the phone of game.test.mjs: a browser without WebGL 2 or WebAssembly; a
// download that fails, and its retry; the first tap's fullscreen request; the back gesture and
// the quit prompt; a corrupt save in IndexedDB; storage the browser refuses.
// Screenshots of the fault pages go to BH_WEB_SHOTS for people to look at.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';

import {serve} from '../serve.mjs';
import {framesPass, launch, phone, screen, state, tapAt, tapButton, waitInPage,
        watchConsole} from './browser.mjs';

const root = path.resolve(import.meta.dirname, '../..');
const webDir = process.env.BH_WEB_DIR || path.join(root, 'build/web');
const shots = process.env.BH_WEB_SHOTS || path.join(root, 'build/web-test');
const log = path.join(shots, 'faults-console.txt');

// Software WebGL draws slowly: generous bounds on waiting, none on speed.
const kWait = 90000;
const kSave = '/persist/data/brickhaul/save.db';

let server, browser, base;
before(async () => {
  fs.mkdirSync(shots, {recursive: true});
  fs.rmSync(log, {force: true});
  server = await serve(webDir);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A phone's tab of its own, with scripts run before the page's. No service worker: what the
// tests route or break is what loads.
async function openPhone(...inits) {
  const context = await browser.newContext({...phone, serviceWorkers: 'block'});
  for (const init of inits.filter(Boolean)) await context.addInitScript(init);
  const page = await context.newPage();
  const seen = watchConsole(page, log);
  return {context, page, seen};
}

function problem(page) {
  return page.evaluate(() => ({
    shown: !document.getElementById('problem').hidden,
    text: document.getElementById('problem-text').textContent,
    retry: document.getElementById('retry').hidden ? null
                                                   : document.getElementById('retry').textContent,
    loading: !document.getElementById('loading').hidden,
  }));
}

function waitForProblem(page, what) {
  return waitInPage(page, what, () => !document.getElementById('problem').hidden, null, kWait);
}

// The level is on screen and the game steps.
async function waitForPlay(page) {
  await waitInPage(page, 'the level', () => {
    const s = window.brickhaul && window.brickhaul.state();
    return s && s.playing && s.vehicle && s.frame > 20;
  }, null, kWait);
  await framesPass(page, 10, kWait);
}

function waitForText(page, text, shown) {
  return waitInPage(page, `"${text}" ${shown ? 'on' : 'off'} the screen`, ({text, shown}) => {
    const s = window.brickhaul && window.brickhaul.screen();
    return s && s.texts.includes(text) === shown;
  }, {text, shown}, kWait);
}

// The page's fault lines, and every error line but the browser's own for a failed request.
function pageFaults(seen) {
  return seen.errors.filter((e) => e.startsWith('page: '));
}
function gameErrors(seen) {
  return seen.errors.filter((e) => !/^Failed to load resource/.test(e));
}

function storeLines(seen) {
  return seen.lines.filter((l) => / web: .*progress is kept in memory only/.test(l));
}

// Opens the game's IndexedDB folder as IDBFS keeps it (a file per record) and runs
// `change(store)` in one transaction; returns the first bytes of the files under `prefix`.
function editStorage(page, change, prefix) {
  return page.evaluate(async ({change, prefix}) => {
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('/persist');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const files = {};
    await new Promise((resolve, reject) => {
      const tx = db.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      if (change) new Function('store', `(${change})(store)`)(store);
      const all = store.openCursor();
      all.onsuccess = () => {
        const cursor = all.result;
        if (!cursor) return;
        if (String(cursor.key).startsWith(prefix) && cursor.value.contents) {
          files[cursor.key] = new TextDecoder().decode(cursor.value.contents.slice(0, 15));
        }
        cursor.continue();
      };
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();
    return files;
  }, {change: change ? change.toString() : null, prefix});
}

describe('a browser that cannot run the game', {concurrency: false}, () => {
  const cases = [
    {name: 'webgl2', lacks: 'WebGL 2', init: () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
      };
    }},
    {name: 'wasm', lacks: 'WebAssembly', init: () => { delete window.WebAssembly; }},
    // WebAssembly there but switched off: it takes no module.
    {name: 'wasm-off', lacks: 'WebAssembly', init: () => { WebAssembly.validate = () => false; }},
    {name: 'both', lacks: 'WebAssembly and WebGL 2', init: () => {
      delete window.WebAssembly;
      HTMLCanvasElement.prototype.getContext = () => null;
    }},
  ];
  for (const c of cases) {
    it(`without ${c.lacks}: a page that says so, and no game`, async () => {
      const {context, page} = await openPhone(c.init);
      const fetched = [];
      page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
      await page.goto(base);
      await waitForProblem(page, 'the page that says what is missing');
      const p = await problem(page);
      assert.equal(p.text, `This browser cannot run Brickhaul: it lacks ${c.lacks}. A current ` +
                           'Chrome, Firefox, Safari or Edge runs it.');
      assert.equal(p.retry, null, 'no retry: the browser will not change');
      assert.equal(p.loading, false);
      assert.deepEqual(fetched.filter((f) => /brickhaul\./.test(f)), [],
                       'the game is not downloaded');
      assert.equal(await page.evaluate(() => typeof window.Module), 'undefined',
                   'no program started');
      await page.screenshot({path: path.join(shots, `unsupported-${c.name}.png`)});
      await context.close();
    });
  }
});

describe('a download that fails', {concurrency: false}, () => {
  const files = ['brickhaul.js', 'brickhaul.wasm', 'brickhaul.data'];
  const ways = [
    {name: 'not found', answer: (route) => route.fulfill({status: 404, body: 'not found\n'})},
    {name: 'server error', answer: (route) => route.fulfill({status: 503, body: 'busy\n'})},
    {name: 'connection lost', answer: (route) => route.abort('connectionreset')},
  ];
  for (const file of files) {
    it(`${file}: the page names it and offers a retry`, async () => {
      for (const way of ways) {
        const {context, page, seen} = await openPhone();
        await context.route(`**/${file}`, way.answer);
        await page.goto(base);
        await waitForProblem(page, `the download fault (${way.name})`);
        const p = await problem(page);
        assert.match(p.text, new RegExp(`^Could not download ${file.replace('.', '\\.')}\\b.*` +
                                        'Check the connection and try again\\.$'), way.name);
        assert.equal(p.retry, 'Try again', way.name);
        assert.equal(p.loading, false, way.name);
        assert.equal((await state(page))?.playing ?? false, false, `${way.name}: no game plays`);
        assert.deepEqual(pageFaults(seen), [`page: ${p.text}`], `${way.name}: said once`);
        if (way === ways[0]) {
          await page.screenshot({path: path.join(shots, `download-failed-${file}.png`)});
        }
        await context.close();
      }
    });
  }

  it('the retry loads the game once the file comes', async () => {
    const {context, page, seen} = await openPhone();
    await context.route('**/brickhaul.data', (route) => route.abort('internetdisconnected'));
    await page.goto(base + '?seed=3');
    await waitForProblem(page, 'the download fault');
    await context.unroute('**/brickhaul.data');
    await page.tap('#retry');
    await waitForPlay(page);
    const p = await problem(page);
    assert.equal(p.shown, false);
    assert.equal(p.loading, false);
    assert.ok((await screen(page)).texts.includes('Tap to start'), 'the title screen is up');
    assert.equal(pageFaults(seen).length, 1, `only the failed download: ${seen.errors}`);
    assert.deepEqual(seen.errors.filter((e) => /^\[E\]/.test(e)), []);
    await context.close();
  });
});

// One tab through a player's session: the title screen, the back gesture, the first tap, a
// game left through the quit prompt, its save spoilt in IndexedDB, the game again, and the
// browser refusing to store more.
describe('a session on the phone', {concurrency: false}, () => {
  let context, page, seen;
  before(async () => {
    // Records every fullscreen request with the event being handled and whether the page has
    // the player's activation; then refuses it, as a browser may.
    ({context, page, seen} = await openPhone(() => {
      window.fullscreenRequests = [];
      Element.prototype.requestFullscreen = function (options) {
        window.fullscreenRequests.push({
          element: this === document.documentElement ? 'page' : this.tagName,
          during: window.event ? window.event.type : null,
          activation: navigator.userActivation.isActive, options,
        });
        return Promise.reject(new TypeError('Permissions check failed'));
      };
    }));
    await page.goto(base + '?seed=3');
    await waitForPlay(page);
    await waitForText(page, 'Tap to start', true);
  });
  after(() => context?.close());

  function back() {
    return page.evaluate(() => history.back());
  }
  const where = () => page.evaluate(() => [location.href, history.length]);

  it('the back gesture asks before leaving, and the page stays on the game', async () => {
    const before = await where();
    await back();
    await waitForText(page, 'Leave the game?', true);
    const shown = await screen(page);
    assert.deepEqual(shown.buttons.map((b) => b.label).sort(), ['Leave', 'Stay']);
    await page.screenshot({path: path.join(shots, 'quit-prompt.png')});
    assert.deepEqual(await where(), before, 'still on the game, with its history as it was');
    // A second back is the prompt's Stay: it closes and the title screen is there again.
    await back();
    await waitForText(page, 'Leave the game?', false);
    await framesPass(page, 10, kWait);
    assert.ok((await screen(page)).texts.includes('Tap to start'));
    assert.deepEqual(await where(), before);
  });

  it('the first tap asks for fullscreen from its own handler; a refusal does no harm', async () => {
    assert.deepEqual(await page.evaluate(() => window.fullscreenRequests), [],
                     'nothing asked before a tap');
    await tapAt(page, 0.5, 0.5, kWait);
    await waitForText(page, 'Tap to start', false);
    assert.deepEqual(await page.evaluate(() => window.fullscreenRequests),
                     [{element: 'page', during: 'pointerdown', activation: true,
                       options: {navigationUI: 'hide'}}]);
    await framesPass(page, 30, kWait);
    assert.equal((await problem(page)).shown, false, 'the refusal is not a fault');
    // Later taps do not ask again.
    await tapAt(page, 0.5, 0.7, kWait);
    assert.equal(await page.evaluate(() => window.fullscreenRequests.length), 1);
    assert.deepEqual(gameErrors(seen), []);
  });

  it('in play, back opens the settings, whose Quit asks, and Leave ends the game', async () => {
    const before = await where();
    await back();
    await waitForText(page, 'Quit', true);
    await tapButton(page, 'Quit', kWait);
    await waitForText(page, 'Leave the game?', true);
    await tapButton(page, 'Leave', kWait);
    await waitForProblem(page, 'the game over');
    const p = await problem(page);
    assert.deepEqual([p.text, p.retry], ['Thanks for playing.', 'Play again']);
    assert.deepEqual(await where(), before, 'leaving the game does not leave the page');
    await page.screenshot({path: path.join(shots, 'game-left.png')});
    await waitInPage(page, 'the save handed over', () => !window.brickhaul.state().saving, null,
                     kWait);
    assert.deepEqual(gameErrors(seen), []);
  });

  it('a corrupt save is logged, put aside and replaced; play goes on and keeps new progress',
     async () => {
    const before = await editStorage(page, null, kSave);
    assert.match(before[kSave] ?? '', /^SQLite format 3/, 'the left game\'s save is stored');
    await editStorage(page, (store) => {
      const key = '/persist/data/brickhaul/save.db';
      const read = store.get(key);
      read.onsuccess = () => {
        const entry = read.result;
        entry.contents = new TextEncoder().encode('not a save at all '.repeat(500));
        store.put(entry, key);
      };
    }, kSave);
    await page.tap('#retry');  // "Play again"
    await waitForPlay(page);
    const warned = seen.lines.filter((l) => /not a valid save database/.test(l));
    assert.equal(warned.length, 1, seen.lines.join('\n'));
    assert.match(warned[0], new RegExp(`^warning: \\[W\\] store: '${kSave}' is not a valid save ` +
                                       `database .*; moved it to '${kSave}\\.corrupt-1' and ` +
                                       'started a fresh store$'));
    assert.ok((await page.evaluate(() => window.brickhaul.stored()))['workshop_orderString'],
              'the fresh store holds the level\'s orders');
    // New progress: the sound switch, off. Hiding the page hands it over; a reload finds it.
    await waitForText(page, 'Tap to start', true);
    await tapAt(page, 0.5, 0.5, kWait);
    await waitForText(page, 'Tap to start', false);
    await back();
    await waitForText(page, 'Quit', true);
    await tapButton(page, 'Sound', kWait);
    await waitInPage(page, 'the sound off', () => window.brickhaul.stored().Sound === '0', null,
                     kWait);
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitInPage(page, 'the save handed over', () => {
      const s = window.brickhaul.state();
      return s.background && !s.saving;
    }, null, kWait);
    const kept = await editStorage(page, null, kSave);
    assert.match(kept[kSave], /^SQLite format 3/, 'a sound save replaced the corrupt one');
    assert.equal(kept[`${kSave}.corrupt-1`], 'not a save at a', 'the corrupt one is kept aside');
    await page.reload();
    await waitForPlay(page);
    assert.equal((await page.evaluate(() => window.brickhaul.stored())).Sound, '0');
    assert.equal(seen.lines.filter((l) => /not a valid save database/.test(l)).length, 1,
                 'the replaced save loads without complaint');
    assert.deepEqual(gameErrors(seen), []);
  });

  it('storage that fills up while playing: play goes on in memory, said once', async () => {
    // Every write transaction aborts once its first record is in, as at a full quota.
    await page.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      window.puts = 0;
      IDBObjectStore.prototype.put = function (...args) {
        ++window.puts;
        const request = put.apply(this, args);
        const tx = this.transaction;
        request.addEventListener('success', () => tx.abort());
        return request;
      };
      window.notesShown = 0;
      new MutationObserver(() => ++window.notesShown)
        .observe(document.getElementById('note'), {childList: true});
    });
    await waitForText(page, 'Tap to start', true);
    await tapAt(page, 0.5, 0.5, kWait);
    await back();
    await waitForText(page, 'Quit', true);
    await tapButton(page, 'Sound', kWait);  // on again: a write
    await waitInPage(page, 'the note', () => !document.getElementById('note').hidden, null, kWait);
    assert.equal(await page.evaluate(() => document.getElementById('note').textContent),
                 'This browser keeps no saved games here (private mode or no space): progress ' +
                 'lasts until the page closes.');
    await page.screenshot({path: path.join(shots, 'storage-full.png')});
    const s = await state(page);
    assert.equal(s.persistent, false);
    assert.equal((await page.evaluate(() => window.brickhaul.stored())).Sound, '1',
                 'the game keeps the value in memory');
    // More writes (the sound switch again) reach the store in memory, not the browser.
    const puts = await page.evaluate(() => window.puts);
    await tapButton(page, 'Sound', kWait);
    await waitInPage(page, 'the sound off', () => window.brickhaul.stored().Sound === '0', null,
                     kWait);
    await framesPass(page, 30, kWait);
    const lines = storeLines(seen);
    assert.equal(lines.length, 1, lines.join('\n'));
    assert.match(lines[0], new RegExp('^warning: web: saving to browser storage failed \\(.+\\): ' +
                                      'progress is kept in memory only$'));
    assert.equal(await page.evaluate(() => window.notesShown), 1, 'one note');
    assert.equal(await page.evaluate(() => window.puts), puts, 'nothing more is handed over');
    assert.equal((await problem(page)).shown, false);
    assert.deepEqual(gameErrors(seen), []);
  });
});

describe('storage the browser refuses', {concurrency: false}, () => {
  const cases = [
    {name: 'no IndexedDB', reason: /^browser storage is missing \(no IndexedDB\)$/,
     init: () => { Object.defineProperty(window, 'indexedDB', {get: () => undefined}); }},
    {name: 'IndexedDB refused (private mode)',
     reason: /^browser storage refused \(The user denied permission to access the database\.\)$/,
     init: () => {
       IDBFactory.prototype.open = () => {
         throw new DOMException('The user denied permission to access the database.',
                                'SecurityError');
       };
     }},
    // The database exists at a version newer than the build's: opening it fails.
    {name: 'IndexedDB that fails to open',
     reason: new RegExp('^browser storage refused \\(The requested version \\(\\d+\\) is ' +
                        'less than the existing version \\(100\\)\\.\\)$'),
     prepare: (page) => page.evaluate(() => new Promise((resolve, reject) => {
       const open = indexedDB.open('/persist', 100);
       open.onsuccess = () => { open.result.close(); resolve(); };
       open.onerror = () => reject(open.error);
     }))},
  ];
  for (const c of cases) {
    it(`${c.name}: play goes on in memory, with one note and one console line`, async () => {
      const {context, page, seen} = await openPhone(c.init, () => {
        window.notesShown = 0;
        document.addEventListener('DOMContentLoaded', () => {
          const note = document.getElementById('note');
          if (!note) return;
          new MutationObserver(() => ++window.notesShown).observe(note, {childList: true});
        });
      });
      if (c.prepare) {
        await page.goto(base + 'version.txt');
        await c.prepare(page);
      }
      await page.goto(base + '?seed=3');
      // The note stays a while once the game shows.
      await waitInPage(page, 'the note over the game', () =>
        !document.getElementById('note').hidden && document.getElementById('loading').hidden,
                       null, kWait);
      assert.equal(await page.evaluate(() => document.getElementById('note').textContent),
                   'This browser keeps no saved games here (private mode or no space): ' +
                   'progress lasts until the page closes.');
      if (c === cases[0]) await page.screenshot({path: path.join(shots, 'storage-refused.png')});
      await waitForPlay(page);
      assert.equal((await state(page)).persistent, false);
      // The game writes as it plays (the page hidden: it saves; shown again: it goes on).
      await tapAt(page, 0.5, 0.5, kWait);
      await waitForText(page, 'Tap to start', false);
      for (const hidden of [true, false]) {
        await page.evaluate((h) => {
          Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
          document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
      }
      await framesPass(page, 30, kWait);
      const lines = storeLines(seen);
      assert.equal(lines.length, 1, lines.join('\n'));
      const reason = / web: (.*): progress is kept in memory only$/.exec(lines[0])[1];
      assert.match(reason, c.reason);
      assert.equal(await page.evaluate(() => window.notesShown), 1, 'one note');
      assert.equal((await problem(page)).shown, false);
      assert.ok(Object.keys(await page.evaluate(() => window.brickhaul.stored())).length > 0,
                'the game\'s store works, in memory');
      assert.deepEqual(gameErrors(seen), []);
      await context.close();
    });
  }
});
