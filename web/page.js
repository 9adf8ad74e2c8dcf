// Brickhaul's page: checks what the game needs, shows the download, starts the program
// (brickhaul.js, see web/platform.js for its side) and turns browser faults into messages.
(function () {
  'use strict';
  var $ = function (id) { return document.getElementById(id); };

  // The panel over the game; `fault` says it as an error in the console too.
  function showPanel(text, retry, fault) {
    $('loading').hidden = true;
    $('problem-text').textContent = text;
    $('retry').hidden = !retry;
    $('problem').hidden = false;
    if (fault) console.error('page: ' + text);
    else console.log('page: ' + text);
  }
  function showProblem(text, retry) { showPanel(text, retry, true); }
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

  // A fault that names one of the build's files is its download failing: the loader's errors
  // ("NetworkError for: brickhaul.data", "Not Found : http://.../brickhaul.data") and the
  // program's download below name the file; the program's own faults do not.
  function fileOf(text) {
    var m = /brickhaul\.(js|wasm|data)\b/.exec(String(text));
    return m ? m[0] : null;
  }
  var failed = false;
  function downloadFailed(file, detail) {
    if (failed) return;
    failed = true;
    showProblem('Could not download ' + file + (detail ? ' (' + detail + ')' : '') +
                '. Check the connection and try again.', true);
  }
  function stopped(text) {
    if (failed) return;
    failed = true;
    showProblem('Brickhaul stopped: ' + text, true);
  }
  function fault(text) {
    var file = fileOf(text);
    if (file) downloadFailed(file, '');
    else stopped(text);
  }
  window.addEventListener('error', function (e) { fault(e.message || String(e.error)); });
  window.addEventListener('unhandledrejection', function (e) {
    fault(e.reason && (e.reason.message || String(e.reason)));
  });

  var note = $('note');
  // A note stays 8 seconds from when the game shows (one given while loading waits for it).
  var noteTimer = null;
  function hideNoteLater() {
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { note.hidden = true; }, 8000);
  }
  function showNote(text) {
    note.textContent = text;
    note.hidden = false;
    if ($('loading').hidden) hideNoteLater();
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
    // The program's code, fetched here so that a failed download names its file (Emscripten's
    // own fetch rejects with a bare "Failed to fetch"). Compiled while it streams in where the
    // server sends it as application/wasm, else from the whole download.
    instantiateWasm: function (imports, receive) {
      var file = 'brickhaul.wasm';
      var loaded = function (result) { receive(result.instance, result.module); };
      fetch(file, {credentials: 'same-origin'}).then(function (response) {
        if (!response.ok) return downloadFailed(file, 'HTTP ' + response.status);
        var whole = response.clone();
        var compile = WebAssembly.instantiateStreaming
          ? WebAssembly.instantiateStreaming(response, imports)
          : Promise.reject(new TypeError('no streaming compile'));
        return compile.then(loaded, function () {
          return whole.arrayBuffer().then(function (bytes) {
            return WebAssembly.instantiate(bytes, imports).then(loaded, function (e) {
              stopped('this browser cannot run the program (' + e.message + ')');
            });
          }, function (e) { downloadFailed(file, e.message); });
        });
      }, function (e) { downloadFailed(file, e.message); });
      return {};
    },
    postRun: [function () {
      $('loading').hidden = true;
      if (!note.hidden) hideNoteLater();
    }],
    onStorageRefused: function () {
      showNote('This browser keeps no saved games here (private mode or no space): ' +
               'progress lasts until the page closes.');
    },
    onGameEnded: function (code) {
      if (code === 0) showPanel('Thanks for playing.', true, false);
      else showProblem('The game could not start (see the console).', true);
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
