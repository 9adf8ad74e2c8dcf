// The page's side of the game's platform layer, run inside brickhaul.js before the program
// starts: the command line from the address, the save on persistent browser storage, and the
// hooks the program calls after each frame (app/web_main.cpp).
/* global Module, FS, IDBFS, ENV, addRunDependency, removeRunDependency, UTF8ToString */

// Address options: ?dev=1 &seed=N &scene=NAME &autopilot=1 &stats=1 &frames=N &seconds=N.
// The program checks the values as it checks a command line.
Module['arguments'] = (function () {
  var query = new URLSearchParams(location.search);
  var args = [];
  var flags = {dev: '--dev', autopilot: '--autopilot', stats: '--stats'};
  Object.keys(flags).forEach(function (name) {
    var v = query.get(name);
    if (v !== null && v !== '0' && v !== 'false') args.push(flags[name]);
  });
  ['seed', 'scene', 'frames', 'seconds'].forEach(function (name) {
    var v = query.get(name);
    if (v !== null) args.push('--' + name, v);
  });
  // CSS pixels are 1/96 inch; the canvas draws devicePixelRatio pixels for each.
  var dpi = Math.round(96 * (window.devicePixelRatio || 1));
  args.push('--dpi', String(Math.min(1000, Math.max(50, dpi))));
  return args;
})();

// The save and the cache live under one folder kept in IndexedDB (IDBFS). Every frame that
// changed a file there hands the changes to IndexedDB in one transaction, so a closed or killed
// tab loses at most the frames whose hand-over had not finished. Storage the browser refuses
// (private mode, quota) leaves the folder in memory: the game plays, progress is not kept, and
// the page says so once.
var brickhaulStorage = {
  root: '/persist',
  persistent: false,
  dirty: false,
  syncing: false,
  noted: false,
  syncDone: null,
  retries: 0,
  // The first refusal is said once, in the console and on the page; the folder stays in memory.
  fail: function (what, err) {
    this.persistent = false;
    if (this.noted) return;
    this.noted = true;
    console.warn('web: ' + what + ' (' + (err && (err.message || err.name) || err) +
                 '): progress is kept in memory only');
    if (Module['onStorageRefused']) Module['onStorageRefused']();
  },
  // FS.syncfs with `callback` called once: by IDBFS, or with the error of a transaction of
  // the sync that failed (watchTransactions).
  sync: function (populate, callback) {
    var self = this;
    var finish = function (err) {
      if (self.syncDone !== finish) return;
      self.syncDone = null;
      callback(err);
    };
    self.syncDone = finish;
    FS.syncfs(populate, finish);
  },
  mount: function () {
    var self = this;
    FS.mkdir(self.root);
    ENV['XDG_DATA_HOME'] = self.root + '/data';
    ENV['XDG_CACHE_HOME'] = self.root + '/cache';
    // Without IndexedDB, IDBFS would stop the program at its first sync.
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      self.fail('browser storage is missing', 'no IndexedDB');
      return;
    }
    try {
      FS.mount(IDBFS, {}, self.root);
    } catch (e) {
      self.fail('browser storage cannot be mounted', e);
      return;
    }
    self.reportFailures();
    addRunDependency('brickhaul-storage');
    self.sync(true, function (err) {
      if (err) {
        self.fail('browser storage refused', err);
      } else {
        self.persistent = true;
      }
      removeRunDependency('brickhaul-storage');
    });
  },
  // IDBFS loses the errors of its IndexedDB requests (it reads them from the wrong object) and
  // never hears of a transaction that aborts (a full quota at commit), so a failed open would
  // show as an unrelated TypeError, a refused write as a success, and an aborted one would
  // leave the sync unfinished for good. This watches the database it opens and ends the sync
  // with the real error.
  reportFailures: function () {
    var self = this;
    var factory = IDBFS.indexedDB;
    var openError = null;
    IDBFS.indexedDB = function () {
      var idb = factory();
      return {
        open: function (name, version) {
          var request = idb.open(name, version);
          request.addEventListener('error', function () { openError = request.error; });
          return request;
        },
      };
    };
    var getDB = IDBFS.getDB;
    IDBFS.getDB = function (name, callback) {
      getDB(name, function (err, db) {
        if (!err && !db) err = openError || new Error('IndexedDB did not open');
        if (db && !db.brickhaulWatched) self.watchTransactions(db);
        callback(err, db);
      });
    };
  },
  watchTransactions: function (db) {
    var self = this;
    var transaction = db.transaction;
    db.brickhaulWatched = true;
    db.transaction = function () {
      var tx = transaction.apply(db, arguments);
      var failure = null;
      tx.addEventListener('error', function (e) {
        failure = failure || (e.target && e.target.error) || tx.error;
      });
      var failed = function (err) { if (self.syncDone) self.syncDone(err); };
      tx.addEventListener('abort', function () {
        failed(tx.error || failure || 'the write was aborted');
      });
      tx.addEventListener('complete', function () { if (failure) failed(failure); });
      return tx;
    };
  },
  // Marks the folder changed when the program writes, truncates, creates or removes in it.
  watch: function () {
    var self = this;
    var under = function (path) {
      return typeof path === 'string' && path.indexOf(self.root + '/') === 0;
    };
    var wrap = function (name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        if (under(pathOf.apply(null, arguments))) self.dirty = true;
        return original.apply(FS, arguments);
      };
    };
    var first = function (p) { return p; };
    var stream = function (s) { return s && s.path; };
    wrap('write', stream);
    wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
    wrap('truncate', first);
    wrap('unlink', first);
    wrap('rename', first);
    wrap('mknod', first);
    wrap('mkdir', first);
    wrap('rmdir', first);
  },
  flush: function () {
    var self = this;
    if (!self.persistent || !self.dirty || self.syncing) return;
    self.dirty = false;
    self.syncing = true;
    self.sync(false, function (err) {
      self.syncing = false;
      // A file went away while the sync read the folder (the store closing its journal): the
      // next sync sees the folder as it is now.
      if (err instanceof FS.ErrnoError && self.retries < 3) {
        ++self.retries;
        self.dirty = true;
        self.flush();
        return;
      }
      if (err) {
        self.fail('saving to browser storage failed', err);
        return;
      }
      self.retries = 0;
      if (self.dirty) self.flush();
    });
  },
};
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  brickhaulStorage.mount();
  brickhaulStorage.watch();
});

Module['brickhaulPlatform'] = {
  // After every pass of the window loop (app/web_main.cpp).
  persist: function () {
    if (Module['firstFrameAt'] === undefined) Module['firstFrameAt'] = performance.now();
    brickhaulStorage.flush();
  },
  // The game's run is over (the player left through the quit prompt, or it could not start).
  ended: function (code) {
    if (Module['onGameEnded']) Module['onGameEnded'](code);
  },
};
// Leaving the page hands the save over at once.
document.addEventListener('visibilitychange', function () {
  if (document.hidden) brickhaulStorage.flush();
});
window.addEventListener('pagehide', function () { brickhaulStorage.flush(); });

// A small window for the browser tests and the curious: the game's state, its screen and the
// storage.
window['brickhaul'] = {
  state: function () {
    if (!Module['calledRun']) return null;
    var s = JSON.parse(UTF8ToString(Module['_bh_web_state']()));
    s.persistent = brickhaulStorage.persistent;
    s.firstFrameMs = Module['firstFrameAt'];
    s.saving = brickhaulStorage.syncing || brickhaulStorage.dirty;
    return s;
  },
  // The screen's texts and the buttons a tap reaches ({name, label, x, y}: x and y as fractions
  // of the canvas from its top left); null while no game plays.
  screen: function () {
    return Module['calledRun'] ? JSON.parse(UTF8ToString(Module['_bh_web_screen']())) : null;
  },
  // Every stored value as text, by key.
  stored: function () {
    return Module['calledRun'] ? JSON.parse(UTF8ToString(Module['_bh_web_stored']())) : null;
  },
};
