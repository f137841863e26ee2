// The page around the game in a browser: the loading screen, the saved files in the browser's
// storage (IndexedDB), the tab going to the background and back, sound on the first touch,
// and what a test may read (coralDump, coralCellPoint, coralFrameStats, coralStorageIdle,
// coralFirstFrameMs).
//
// Options come from the address: index.html?args=--level-file%20/fixtures/rainbow_9x9.json
// gives the game those command-line words, as coral-rush takes them.
'use strict';
(function () {
  const loading = document.getElementById('loading');
  const fill = loading.querySelector('.fill');
  const status = loading.querySelector('.status');
  const params = new URLSearchParams(location.search);
  const args = (params.get('args') || '').split(/\s+/).filter(Boolean);

  // The player's files live in /data (the game's data folder is /data/coral-rush/CoralRush).
  // They are read from IndexedDB before the game starts, and every change the game makes is
  // copied back: the game writes a file aside and renames it over the old one, so the copy
  // only ever holds whole files.
  const DATA = '/data';
  const storage = { busy: false, again: false, waiting: [], failures: 0 };
  function saveStorage() {
    if (storage.busy) { storage.again = true; return; }
    storage.busy = true;
    FS.syncfs(false, function (err) {
      storage.busy = false;
      if (err) {
        storage.failures++;
        console.warn('Coral Rush: the browser storage did not take the saved files: ' + err);
      }
      if (storage.again) { storage.again = false; saveStorage(); return; }
      const waiting = storage.waiting.splice(0);
      waiting.forEach(function (resolve) { resolve(); });
    });
  }
  let saveQueued = false;
  function queueSave() {  // several files written in one frame make one copy
    if (saveQueued) return;
    saveQueued = true;
    setTimeout(function () { saveQueued = false; saveStorage(); }, 0);
  }

  function showProgress(done, total) {
    if (total > 0) fill.style.width = Math.min(100, Math.round(100 * done / total)) + '%';
  }
  function fail(text) {
    loading.classList.remove('gone');
    loading.classList.add('failed');
    status.textContent = text;
  }

  let lastError = '';
  const Module = window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); lastError = text; },
    preRun: [function () {
      FS.mkdir(DATA);
      FS.mount(IDBFS, {}, DATA);
      ENV.XDG_DATA_HOME = DATA;
      Module.addRunDependency('coral-storage');
      FS.syncfs(true, function (err) {
        if (err) console.warn('Coral Rush: the saved files could not be read: ' + err);
        Module.removeRunDependency('coral-storage');
      });
    }],
    setStatus: function (text) {
      // "Downloading data... (1234/5678)" while the packaged assets load
      const m = /\((\d+)\/(\d+)\)/.exec(text);
      if (m) {
        showProgress(+m[1], +m[2]);
        status.textContent = 'Loading… ' + Math.round(+m[2] / 1048576 * 10) / 10 + ' MB';
      } else if (text) {
        status.textContent = text.replace('...', '…');
      }
    },
    monitorRunDependencies: function (left) { if (left === 0) status.textContent = 'Starting…'; },
    onFirstFrame: function (ms) {
      window.coralFirstFrameMs = ms;
      showProgress(1, 1);
      loading.classList.add('gone');
    },
    onStorageChanged: queueSave,
    onRunEnded: function (code) {
      window.coralRunEnded = code;
      if (code !== 0) fail('The game could not start: ' + (lastError || 'exit code ' + code));
    },
    onAbort: function (what) { fail('The game stopped: ' + what); },
  };

  // The game's state as its scripted sessions' `dump` prints it.
  window.coralDump = function () {
    return Module.calledRun ? JSON.parse(UTF8ToString(Module._coral_dump())) : null;
  };
  // Where a finger presses the board's cell, in the game's screen pixels: [x, y] or null.
  window.coralCellPoint = function (row, col) {
    return Module.calledRun ? JSON.parse(UTF8ToString(Module._coral_cell_point(row, col))) : null;
  };
  window.coralFrameStats = function () {
    return Module.calledRun ? JSON.parse(UTF8ToString(Module._coral_frame_stats())) : null;
  };
  // Resolves once every change so far is in the browser's storage.
  window.coralStorageIdle = function () {
    return new Promise(function (resolve) {
      if (!storage.busy && !saveQueued) resolve(); else storage.waiting.push(resolve);
    });
  };

  // A hidden tab is the app in the background: pause notifications now (a hidden tab draws
  // no frames), resume when shown; and whatever was saved goes to storage before the page
  // may be thrown away.
  document.addEventListener('visibilitychange', function () {
    if (!Module.calledRun) return;
    Module._coral_set_background(document.hidden ? 1 : 0);
    if (document.hidden) saveStorage();
  });
  window.addEventListener('pagehide', function () { if (Module.calledRun) saveStorage(); });

  // Browsers keep sound off until the player touches the page: start it on the first touch.
  function startSound() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    window.addEventListener(type, startSound, { capture: true, passive: true });
  });

  window.addEventListener('error', function (e) {
    if (!loading.classList.contains('gone')) fail('The game could not start: ' + e.message);
  });
})();
