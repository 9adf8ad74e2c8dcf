// The web build's compiler output under Node: structs passed by value in calls in tail position
// arrive intact with the build's options, and the game's WebAssembly has no tail calls (it
// validates on an engine without them, as a browser from before them is).
//   BH_WEB_TREE (build/web-tree) holds the check programs, BH_WEB_DIR (build/web) the game.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import path from 'node:path';
import {describe, it} from 'node:test';

const root = path.resolve(import.meta.dirname, '../..');
const tree = process.env.BH_WEB_TREE || path.join(root, 'build/web-tree');
const webDir = process.env.BH_WEB_DIR || path.join(root, 'build/web');
const checks = path.join(tree, 'web/test/toolchain');

function node(args) {
  return spawnSync(process.execPath, args, {encoding: 'utf8'});
}
function check(name) {
  return node([path.join(checks, `${name}.js`)]);
}
// Whether V8 with its wasm tail calls switched off accepts the module.
function validatesWithoutTailCalls(wasm) {
  const r = node(['--no-experimental-wasm-return-call', '-e',
    'const fs = require("node:fs");' +
    'process.stdout.write(String(WebAssembly.validate(fs.readFileSync(process.argv[1]))));',
    wasm]);
  assert.equal(r.status, 0, r.stderr);
  return r.stdout === 'true';
}

describe('web toolchain', () => {
  it('passes structs by value intact and gives every frame back', () => {
    const r = check('web_check_by_value_calls');
    assert.equal(r.status, 0, r.stdout + r.stderr);
    assert.equal(r.stdout.match(/^ok /gm)?.length, 5, r.stdout);
  });

  it('builds the game without wasm tail calls', (t) => {
    // The check is able to tell: the program built with tail calls is refused.
    assert.equal(validatesWithoutTailCalls(path.join(checks, 'web_check_by_value_tail_calls.wasm')),
                 false);
    assert.equal(validatesWithoutTailCalls(path.join(webDir, 'brickhaul.wasm')), true);
    // Whether they are still needed: what the compiler makes of the cases with tail calls.
    const r = check('web_check_by_value_tail_calls');
    const failed = r.stdout.split('\n').filter((l) => l.startsWith('FAIL'));
    t.diagnostic(failed.length ?
      `with -mtail-call this compiler still gets ${failed.length} cases wrong` :
      'with -mtail-call this compiler now gets every case right');
    for (const line of failed) t.diagnostic(line);
  });
});
