// Brickhaul's page: checks what the game needs, shows the download, starts the program
// (brickhaul.js, see web/platform.js for its side) and turns browser faults into messages.
(function () {
  'use strict';
  var $ = function (id) { return document.getElementById(id); };

  function showProblem(text, retry) {
    $('loading').hidden = true;
    $('problem-text').textContent = text;
    $('retry').hidden = !retry;
    $('problem').hidden = false;
    console.error('page: ' + text);
  }
  $('retry').addEventListener('click', function () { location.reload(); });

  function wasmReady() {
    if (typeof WebAssembly !== 'object' || !WebAssembly.validate) return false;
    var empty = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);
    try { return WebAssembly.validate(empty); } catch (e) { return false; }
  }
  function webgl2Ready() {
    try { return !!document.createElement('canvas').getContext('webgl2'); } catch (e) { return false; }
  }
  var missing = [];
  if (!wasmReady()) missing.push('WebAssembly');
  if (!webgl2Ready()) missing.push('WebGL 2');
  if (missing.length) {
    showProblem('This browser cannot run Brickhaul: it lacks ' + missing.join(' and ') +
                '. A current Chrome, Firefox, Safari or Edge runs it.', false);
    return;
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('page: no offline copy (' + e.message + ')');
    });
  }

  // Which of the build's files a failure names.
  function fileOf(text) {
    var m = /brickhaul\.(js|wasm|data)/.exec(String(text));
    if (m) return m[0];
    if (/wasm/i.test(text)) return 'brickhaul.wasm';
    return null;
  }
  var failed = false;
  function downloadFailed(file, detail) {
    if (failed) return;
    failed = true;
    showProblem('Could not download ' + file + (detail ? ' (' + detail + ')' : '') +
                '. Check the connection and try again.', true);
  }
  function fault(text) {
    var file = fileOf(text);
    if (file && /network|fetch|failed|not found|404|status/i.test(text)) {
      downloadFailed(file, '');
    } else if (!failed) {
      failed = true;
      showProblem('Brickhaul stopped: ' + text, true);
    }
  }
  window.addEventListener('error', function (e) { fault(e.message || String(e.error)); });
  window.addEventListener('unhandledrejection', function (e) {
    fault(e.reason && (e.reason.message || String(e.reason)));
  });

  var note = $('note');
  var noteTimer = null;
  function showNote(text) {
    note.textContent = text;
    note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { note.hidden = true; }, 8000);
  }

  window.Module = {
    canvas: $('canvas'),
    print: function (text) { console.log(text); },
    // The game's log: errors and warnings as such, the rest as plain lines.
    printErr: function (text) {
      if (/^\[E\]/.test(text)) console.error(text);
      else if (/^\[W\]/.test(text)) console.warn(text);
      else console.log(text);
    },
    setStatus: function (text) {
      // "Downloading data... (received/total)"
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) {
        $('progress').style.width = Math.round(100 * Number(m[1]) / Number(m[2])) + '%';
        $('status').textContent = 'Downloading… ' + Math.round(Number(m[2]) / 1048576 * 10) / 10 + ' MB';
      } else if (text) {
        $('status').textContent = text;
      }
    },
    onAbort: function (what) { fault(String(what)); },
    postRun: [function () { $('loading').hidden = true; }],
    onStorageRefused: function () {
      showNote('This browser keeps no saved games here (private mode or no space): ' +
               'progress lasts until the page closes.');
    },
    onGameEnded: function (code) {
      showProblem(code === 0 ? 'Thanks for playing.' : 'The game could not start (see the console).',
                  true);
      $('retry').textContent = 'Play again';
    },
  };

  // The first tap asks for the whole screen (the browser starts the sound on it too).
  document.addEventListener('pointerdown', function () {
    var root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({navigationUI: 'hide'}).catch(function () {});
    }
  }, {once: true});

  // The back gesture is the game's back key (it asks before leaving), not a way off the page.
  history.pushState({brickhaul: true}, '');
  window.addEventListener('popstate', function () {
    history.pushState({brickhaul: true}, '');
    ['keydown', 'keyup'].forEach(function (type) {
      window.dispatchEvent(new KeyboardEvent(type, {key: 'Escape', code: 'Escape', keyCode: 27,
                                                    which: 27, bubbles: true}));
    });
  });

  var script = document.createElement('script');
  script.src = 'brickhaul.js';
  script.onerror = function () { downloadFailed('brickhaul.js', ''); };
  document.body.appendChild(script);
})();
