// Figures of the web build in headless Chromium (software WebGL), for the README's "Measuring"
// section; a benchmark, not a test. Run it through scripts/web-bench, which pins it (and the
// browser it starts) to the cores asked for and runs the native game beside it.
//   node web/test/bench.mjs FRAMES
// Prints one line per figure: frame times under the autopilot at 390x844 x3 and 720x1280,
// the first drawn frame from a cold and a warm cache, the tab's peak memory and the download.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {serve} from '../serve.mjs';
import {launch, waitForState} from './browser.mjs';

const root = path.resolve(import.meta.dirname, '../..');
const webDir = process.env.BH_WEB_DIR || path.join(root, 'build/web');
const frames = Number(process.argv[2] || 1200);

// The highest resident memory of the browser's renderer and GPU processes (MB).
function peakMemory(browserPid) {
  const peaks = {renderer: 0, gpu: 0};
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      const ppid = Number(/PPid:\s+(\d+)/.exec(status)[1]);
      const kind = /--type=renderer/.test(cmd) ? 'renderer' : /--type=gpu-process/.test(cmd) ? 'gpu' : null;
      if (!kind || (ppid !== browserPid && !cmd.includes(`${browserPid}`) && !isChild(pid, browserPid))) continue;
      const hwm = Number(/VmHWM:\s+(\d+)/.exec(status)[1]) / 1024;
      peaks[kind] = Math.max(peaks[kind], hwm);
    } catch {}
  }
  return peaks;
}
function isChild(pid, ancestor) {
  for (let p = Number(pid), i = 0; p > 1 && i < 10; ++i) {
    if (p === ancestor) return true;
    p = Number(/PPid:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p}/status`, 'utf8'))[1]);
  }
  return false;
}

const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/`;

for (const [name, screen] of [['390x844 x3', {viewport: {width: 390, height: 844},
                                              deviceScaleFactor: 3}],
                              ['720x1280 x1', {viewport: {width: 720, height: 1280},
                                               deviceScaleFactor: 1}]]) {
  const browser = await launch();
  const context = await browser.newContext({...screen, isMobile: true, hasTouch: true});
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(`${base}?autopilot=1&seed=3&stats=1&frames=${frames}`);
  const end = Date.now() + 20 * 60 * 1000;
  while (!lines.some((l) => l.startsWith('stats: frame wall')) && Date.now() < end)
    await page.waitForTimeout(500);
  const pid = browser.process ? browser.process()?.pid : undefined;
  for (const l of lines.filter((l) => l.startsWith('stats:'))) console.log(`web ${name}: ${l}`);
  if (pid) console.log(`web ${name}: peak memory ${JSON.stringify(peakMemory(pid))} MB`);
  await browser.close();
}

// Launch to the first drawn frame: a fresh browser (nothing cached), then a reload (the
// service worker's copy and the browser's compiled code).
{
  const browser = await launch();
  const context = await browser.newContext({viewport: {width: 390, height: 844},
                                            deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const page = await context.newPage();
  await page.goto(base);
  const cold = await waitForState(page, 'a frame', (s) => s.firstFrameMs, 120000);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  const warm = await waitForState(page, 'a frame', (s) => s.firstFrameMs, 120000);
  await page.reload();
  const warm2 = await waitForState(page, 'a frame', (s) => s.firstFrameMs, 120000);
  console.log(`web first frame: cold ${cold.firstFrameMs.toFixed(0)} ms, warm ` +
              `${warm.firstFrameMs.toFixed(0)} ms and ${warm2.firstFrameMs.toFixed(0)} ms`);
  await browser.close();
}

let raw = 0, gz = 0;
for (const f of fs.readdirSync(webDir)) {
  const data = fs.readFileSync(path.join(webDir, f));
  raw += data.length;
  gz += zlib.gzipSync(data, {level: 9}).length;
}
console.log(`web download: ${(raw / 1048576).toFixed(2)} MB, ${(gz / 1048576).toFixed(2)} MB gzip`);
server.close();
