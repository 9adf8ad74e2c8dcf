// Figures of the web build in headless Chromium (software WebGL), for the README's "Measuring"
// section; a benchmark, not a test. Run it through scripts/web-bench, which pins it (and the
// browser it starts) to the cores asked for and runs the native game beside it.
//   node web/test/bench.mjs FRAMES
// Prints one line per figure, at 390x844 x3 and at 720x1280: the frame times under the
// autopilot; where a frame's time goes (the page's main thread, which runs the game and issues
// its WebGL calls, against the CPU time of the tab's renderer and of the GPU process, where
// SwiftShader draws); the peak memory of both processes and of the WebAssembly heap; the same
// frame times of a bare clear-and-present page (the floor). Then the first drawn frame from a
// cold and a warm cache, and the download.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {serve} from '../serve.mjs';
import {launch, launchInProfile, waitForState} from './browser.mjs';

const root = path.resolve(import.meta.dirname, '../..');
const webDir = process.env.BH_WEB_DIR || path.join(root, 'build/web');
const frames = Number(process.argv[2] || 1200);
const floorFrames = 300;
const clockTick = 100;  // Linux's USER_HZ: /proc/<pid>/stat counts CPU time in 1/100 s

const screens = [
  ['390x844 x3', {viewport: {width: 390, height: 844}, deviceScaleFactor: 3}],
  ['720x1280 x1', {viewport: {width: 720, height: 1280}, deviceScaleFactor: 1}],
];

function read(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return null;  // the process has ended
  }
}

// The renderers and the GPU process of the browser on profile folder `dir`.
function processesOf(dir) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    const cmd = read(`/proc/${pid}/cmdline`);
    if (!cmd) continue;
    // (Chromium's child processes write their arguments back as one line, split by spaces.)
    const args = cmd.split(/[\0 ]/);
    if (!args.includes(`--user-data-dir=${dir}`)) continue;
    const kind = args.includes('--type=renderer') ? 'renderer'
               : args.includes('--type=gpu-process') ? 'gpu' : null;
    if (kind) found.push({pid, kind});
  }
  return found;
}

// Proportional set size (MB): the process's own pages plus its share of those it shares.
function pss(pid) {
  const m = /^Pss:\s+(\d+) kB/m.exec(read(`/proc/${pid}/smaps_rollup`) || '');
  return m ? Number(m[1]) / 1024 : 0;
}

// CPU time (ms) the process has used, all its threads.
function cpuMs(pid) {
  const stat = read(`/proc/${pid}/stat`);
  if (!stat) return 0;
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) * 1000 / clockTick;
}

// Peak PSS of the tab's renderer (the browser's largest: it holds the game's heap), of the GPU
// process and of the two together, sampled while the page runs.
class MemoryWatch {
  constructor(dir) {
    this.dir = dir;
    this.peak = {renderer: 0, gpu: 0, both: 0};
  }
  sample() {
    let renderer = 0, gpu = 0;
    for (const p of processesOf(this.dir)) {
      if (p.kind === 'gpu') gpu += pss(p.pid);
      else renderer = Math.max(renderer, pss(p.pid));
    }
    this.peak.renderer = Math.max(this.peak.renderer, renderer);
    this.peak.gpu = Math.max(this.peak.gpu, gpu);
    this.peak.both = Math.max(this.peak.both, renderer + gpu);
  }
}

// CPU time per kind of process between two calls of the returned function.
function cpuMeter(dir) {
  const start = new Map(processesOf(dir).map((p) => [p.pid, cpuMs(p.pid)]));
  return () => {
    const used = {renderer: 0, gpu: 0};
    for (const p of processesOf(dir)) used[p.kind] += cpuMs(p.pid) - (start.get(p.pid) ?? 0);
    return used;
  };
}

function quantile(sorted, q) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))] : NaN;
}
function spread(values) {
  const s = [...values].sort((a, b) => a - b);
  return `p50 ${quantile(s, 0.5).toFixed(1)}  p90 ${quantile(s, 0.9).toFixed(1)}  ` +
         `p99 ${quantile(s, 0.99).toFixed(1)} ms`;
}

// Times each animation-frame callback (the game's whole pass: step, draw calls, the GL layer)
// and the start of each; installed before the page's scripts run.
function timeAnimationFrames() {
  const record = window.__benchFrames = {starts: [], busy: []};
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    const start = performance.now();
    callback(time);
    record.starts.push(start);
    record.busy.push(performance.now() - start);
  });
}

// A bare page that clears its canvas (the game's size and context attributes) every animation
// frame, `count` frames.
async function runFloor(page, count) {
  await page.setContent('<!doctype html><meta name="viewport" content="width=device-width, ' +
                        'initial-scale=1"><body style="margin:0"><canvas ' +
                        'style="display:block;width:100vw;height:100vh"></canvas>');
  return page.evaluate((count) => new Promise((done) => {
    const canvas = document.querySelector('canvas');
    canvas.width = Math.round(innerWidth * devicePixelRatio);
    canvas.height = Math.round(innerHeight * devicePixelRatio);
    const gl = canvas.getContext('webgl2', {alpha: false, antialias: false, depth: true,
                                            stencil: true});
    const starts = [];
    const frame = () => {
      starts.push(performance.now());
      gl.clearColor(0.86, 0.93, starts.length % 2 ? 0.98 : 0.97, 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
      if (starts.length > count) done({starts, size: [canvas.width, canvas.height]});
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }), count);
}

const intervals = (starts) => starts.slice(2).map((t, i) => t - starts[i + 1]);

const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/`;

for (const [name, screen] of screens) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'brickhaul-bench-'));
  const context = await launchInProfile(dir, {...screen, isMobile: true, hasTouch: true});
  await context.addInitScript(timeAnimationFrames);
  const page = context.pages()[0] || await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(`${base}?autopilot=1&seed=3&stats=1&frames=${frames}`);
  const memory = new MemoryWatch(dir);
  const end = Date.now() + 20 * 60 * 1000;
  // CPU time is counted from frame 60 on, past the start-up's loading.
  let cpu = null, firstCounted = 0, canvas = null;
  while (!lines.some((l) => l.startsWith('stats: frame wall')) && Date.now() < end) {
    await page.waitForTimeout(500);
    memory.sample();
    if (!cpu) {
      const seen = await page.evaluate(() => ({
        count: window.__benchFrames.starts.length,
        canvas: [Module.canvas.width, Module.canvas.height],
      }));
      if (seen.count >= 60) {
        cpu = cpuMeter(dir);
        firstCounted = seen.count;
        canvas = seen.canvas;
      }
    }
  }
  const used = cpu ? cpu() : null;
  const record = await page.evaluate(() => ({
    ...window.__benchFrames,
    wasmMb: Module.HEAP8.buffer.byteLength / 1048576,
  }));
  for (const l of lines.filter((l) => l.startsWith('stats:'))) console.log(`web ${name}: ${l}`);
  const counted = record.starts.length - firstCounted;
  console.log(`web ${name}: canvas ${canvas?.join('x')}; main thread per frame ` +
              `${spread(record.busy.slice(firstCounted))}`);
  if (used && counted > 0) {
    console.log(`web ${name}: CPU per frame from frame ${firstCounted}: tab's renderer ` +
                `${(used.renderer / counted).toFixed(1)} ms, GPU process ` +
                `${(used.gpu / counted).toFixed(1)} ms`);
  }
  console.log(`web ${name}: peak memory (PSS): tab's renderer ${memory.peak.renderer.toFixed(0)} ` +
              `MB, GPU process ${memory.peak.gpu.toFixed(0)} MB, together ` +
              `${memory.peak.both.toFixed(0)} MB; WebAssembly memory ${record.wasmMb.toFixed(0)} MB`);

  // The floor, in the same browser: a fresh page, nothing of the game's left running.
  await page.close();
  const floorPage = await context.newPage();
  const floorCpu = cpuMeter(dir);
  const floor = await runFloor(floorPage, floorFrames);
  const floorUsed = floorCpu();
  console.log(`web ${name}: floor (clear and present, ${floor.size.join('x')}) frame ` +
              `${spread(intervals(floor.starts))}; GPU process ` +
              `${(floorUsed.gpu / floor.starts.length).toFixed(1)} ms CPU per frame`);
  await context.close();
  fs.rmSync(dir, {recursive: true, force: true});
}

// Launch to the first drawn frame: a fresh browser (nothing cached), then a reload (the
// service worker's copy and the browser's compiled code).
{
  const browser = await launch();
  const context = await browser.newContext({...screens[0][1], isMobile: true, hasTouch: true});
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
