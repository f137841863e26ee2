// The page around the game in a browser: the check that this browser can run it, the one tab
// that plays (another tab of the same game waits), the loading screen, the game's files in two
// packs (the start screen's first, the rest while the player is on it), the saved files in the
// browser's storage (IndexedDB), the tab going to the background and back, sound on the first
// touch, the service worker that keeps the game for offline starts, and what a test may read
// (coralDump, coralCellPoint, coralFrameStats, coralStorageIdle, coralFirstFrameMs,
// coralPageState).
//
// Options come from the address: index.html?args=--level-file%20/fixtures/rainbow_9x9.json
// gives the game those command-line words, as coral-rush takes them.
'use strict';
(function () {
  const self = document.currentScript;
  // The build names the game's files with their content's hash (web/stage.mjs).
  const GAME = self.dataset.game || 'coral-rush.js';
  const WASM = self.dataset.wasm || 'coral-rush.wasm';
  const START_PACK = self.dataset.start || 'coral-rush-start.data';
  const REST_PACK = self.dataset.rest || 'coral-rush-rest.data';
  const ICON = self.dataset.icon || 'icons/icon-192.png';
  // Each file's size, and what it takes on the wire: [bytes, sent].
  const SIZES = JSON.parse(self.dataset.sizes || '{}');

  const loading = document.getElementById('loading');
  const fill = loading.querySelector('.fill');
  const status = loading.querySelector('.status');
  const params = new URLSearchParams(location.search);
  const args = (params.get('args') || '').split(/\s+/).filter(Boolean);

  // What the page is doing, for a test: checking, waiting (another tab plays), loading,
  // playing, unsupported, failed.
  function setState(state) {
    window.coralPageState = state;
    document.documentElement.dataset.state = state;
  }
  setState('checking');

  // The start's milestones, for whoever measures it (web/measure.mjs): coral-code-compiled,
  // coral-files-unpacked, coral-game-started, coral-first-frame, coral-rest-unpacked.
  function mark(name) {
    if (performance.mark) performance.mark('coral-' + name);
  }
  function showProgress(done, total) {
    if (total > 0) fill.style.width = Math.min(100, Math.round(100 * done / total)) + '%';
  }
  function fail(text) {
    setState('failed');
    loading.classList.remove('gone', 'waiting');
    loading.classList.add('failed');
    status.textContent = text;
  }

  // --- can this browser run the game at all? --------------------------------------------
  // The game is plain WebAssembly (no tail calls or other later additions: its routines hand
  // over to one another through a loop), so any browser that has WebAssembly runs it. One
  // without it (switched off) is told so before anything is downloaded.
  function missingFeature() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.validate !== 'function')
      return 'This browser does not run WebAssembly, which the game is made of (on an iPhone or iPad, ' +
             'Lockdown Mode switches it off). Turn it on, or open the game in another browser.';
    return null;
  }

  // --- one tab plays --------------------------------------------------------------------
  // Two tabs playing at once would each hold their own copy of the player's files and write
  // it over the other's. The tab that holds the lock plays; another waits with a screen of its
  // own, and starts when the first is closed (then reading what the first saved).
  function showWaiting() {
    setState('waiting');
    loading.classList.add('waiting');
    status.textContent = 'The game is open in another tab';
    fill.style.width = '0';
    const hint = document.createElement('div');
    hint.className = 'hint';
    hint.textContent = 'Play on there, or close it and the game goes on here.';
    status.after(hint);
    return hint;
  }
  function stopWaiting(hint) {
    if (hint) hint.remove();
    loading.classList.remove('waiting');
  }
  function own(start) {
    const LOCK = 'coral-rush-game';
    if (navigator.locks && navigator.locks.request) {
      let hint = null;
      navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
        if (lock) { start(); return new Promise(function () {}); }  // held as long as the page
        hint = showWaiting();
        return navigator.locks.request(LOCK, function () {
          stopWaiting(hint);
          start();
          return new Promise(function () {});
        });
      });
      return;
    }
    // No locks (a page served over plain http to a phone on the local network): the tabs ask
    // each other over a channel, and a waiting tab asks again now and then, as a closing tab's
    // last word may never arrive. Two tabs opened in the same instant may both start.
    if (typeof BroadcastChannel !== 'function') { start(); return; }
    const channel = new BroadcastChannel(LOCK);
    let mine = false, timer = 0, again = 0, hint = null;
    function ask() {
      clearTimeout(timer);
      clearTimeout(again);
      channel.postMessage('who');
      timer = setTimeout(function () { mine = true; stopWaiting(hint); start(); }, 300);
    }
    channel.onmessage = function (e) {
      if (e.data === 'who' && mine) channel.postMessage('mine');
      else if (e.data === 'mine' && !mine) {
        clearTimeout(timer);
        if (!hint) hint = showWaiting();
        again = setTimeout(ask, 1500);
      } else if (e.data === 'free' && !mine && hint) ask();
    };
    window.addEventListener('pagehide', function () { if (mine) channel.postMessage('free'); });
    ask();
  }

  // --- the player's files ---------------------------------------------------------------
  // They live in /data (the game's data folder is /data/coral-rush/CoralRush), read from
  // IndexedDB before the game starts; every change the game makes is copied back. The game
  // writes a file aside and renames it over the old one, so the copy only ever holds whole
  // files, and only the tab that owns the game copies at all.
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

  // --- loading: every byte waited for counts on the bar -----------------------------------
  // The first frame waits for the game's code and the start pack (and, when the address names
  // options, which may start straight in a level, for the rest as well). Each file counts on
  // the bar with the bytes it takes on the wire, in the share of it that has arrived.
  const arrived = {};  // file -> bytes of it (as unpacked) so far
  let waitedFor = [];
  function progress() {
    let done = 0, total = 0;
    for (const name of waitedFor) {
      const [size, sent] = SIZES[name] || [0, 0];
      total += sent;
      if (size > 0) done += sent * Math.min(1, (arrived[name] || 0) / size);
    }
    if (window.coralPageState !== 'loading' || total === 0) return;
    showProgress(done, total);
    status.textContent = done >= total ? 'Starting…'
      : 'Loading… ' + (done / 1048576).toFixed(1) + ' of ' + (total / 1048576).toFixed(1) + ' MB';
  }
  // The body of an answer, its bytes counted as they arrive.
  function counted(name, answer) {
    if (!answer.ok) throw new Error(name + ': ' + answer.status);
    arrived[name] = 0;
    if (!answer.body || typeof TransformStream !== 'function') return answer;
    const count = new TransformStream({
      transform: function (chunk, out) { arrived[name] += chunk.length; progress(); out.enqueue(chunk); },
    });
    return new Response(answer.body.pipeThrough(count), { headers: answer.headers });
  }
  function get(name) {
    return fetch(name, { credentials: 'same-origin' }).then(function (answer) { return counted(name, answer); });
  }

  // The game's code, compiled as it arrives. Its download starts with the game's script rather
  // than once that has run, so a slow network is never idle.
  let wasmAnswer = null;
  function instantiateWasm(imports, done) {
    wasmAnswer.then(function (answer) {
      if (WebAssembly.instantiateStreaming)
        return WebAssembly.instantiateStreaming(
          new Response(answer.body, { headers: { 'Content-Type': 'application/wasm' } }), imports);
      return answer.arrayBuffer().then(function (b) { return WebAssembly.instantiate(b, imports); });
    }).then(function (result) {
      mark('code-compiled');
      done(result.instance, result.module);
    }).catch(function (e) {
      fail('The game could not load: ' + (e && e.message || e) + '. Check the connection and reload the page.');
    });
    return {};
  }

  // A pack (web/pack.mjs): the length of its index, the index [[path, offset, size], ...], the
  // files' bytes. Each file is written into the game's memory file system as a view of the
  // pack's bytes, not a copy.
  function fetchPack(name) {
    return get(name).then(function (answer) { return answer.arrayBuffer(); }).then(function (buffer) {
      const bytes = new Uint8Array(buffer);
      const length = new DataView(buffer).getUint32(0, true);
      const index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
      return { name: name, index: index, bytes: bytes.subarray(4 + length) };
    });
  }
  function unpack(pack) {
    for (const [path, offset, size] of pack.index) {
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, pack.bytes.subarray(offset, offset + size), { canOwn: true });
    }
  }
  let startPack = null, restPack = null;
  // The rest comes once the start screen is up. Until it has, the game holds what needs it (a
  // scene change waits behind its spinner; sound starts once it is there); a failed download
  // is tried again, the player on the start screen none the wiser.
  function fetchRest(delay) {
    if (!restPack) restPack = fetchPack(REST_PACK);
    restPack.then(function (pack) {
      unpack(pack);
      Module.coralFilesPending = false;
      mark('rest-unpacked');
      window.coralRestArrivedMs = performance.now();
      allArrived();
    }).catch(function (e) {
      console.log('Coral Rush: the rest of the game did not load (' + (e && e.message || e) + '); trying again');
      restPack = null;
      setTimeout(function () { fetchRest(Math.min(2 * delay, 30000)); }, delay);
    });
  }

  let lastError = '';
  function start() {
    setState('loading');
    status.textContent = 'Loading…';
    // Options may start the game in a level straight away: then it waits for everything.
    const everything = args.length > 0;
    waitedFor = [WASM, START_PACK].concat(everything ? [REST_PACK] : []);
    const Module = window.Module = {
      canvas: document.getElementById('canvas'),
      arguments: args,
      instantiateWasm: instantiateWasm,
      // Read by the game (engine::files::StillArriving) while the rest is on its way.
      coralFilesPending: !everything,
      // The game's own log: lines for whoever reads the console, not warnings.
      print: function (text) { console.log(text); },
      printErr: function (text) { console.log(text); lastError = text; },
      preRun: [function () {
        FS.mkdir(DATA);
        FS.mount(IDBFS, {}, DATA);
        ENV.XDG_DATA_HOME = DATA;
        Module.addRunDependency('coral-storage');
        FS.syncfs(true, function (err) {
          if (err) console.warn('Coral Rush: the saved files could not be read: ' + err);
          Module.removeRunDependency('coral-storage');
        });
        Module.addRunDependency('coral-files');
        Promise.all([startPack].concat(everything ? [restPack] : [])).then(function (packs) {
          packs.forEach(unpack);
          mark('files-unpacked');
          Module.removeRunDependency('coral-files');
        }).catch(function (e) {
          fail('The game could not load: ' + (e && e.message || e) + '. Check the connection and reload the page.');
        });
      }],
      onRuntimeInitialized: function () { mark('game-started'); },
      onFirstFrame: function (ms) {
        mark('first-frame');
        window.coralFirstFrameMs = ms;
        setState('playing');
        showProgress(1, 1);
        loading.classList.add('gone');
        if (everything) allArrived(); else fetchRest(3000);
      },
      onStorageChanged: queueSave,
      onRunEnded: function (code) {
        window.coralRunEnded = code;
        if (code !== 0) fail('The game could not start: ' + (lastError || 'exit code ' + code));
      },
      onAbort: function (what) { fail('The game stopped: ' + what); },
    };
    // Everything the first frame waits for is asked for at once, so a slow network is never
    // idle; the rest, unless waited for, only once the start screen is up.
    wasmAnswer = get(WASM);
    wasmAnswer.catch(function () {});  // reported where it is waited for
    startPack = fetchPack(START_PACK);
    startPack.catch(function () {});
    if (everything) { restPack = fetchPack(REST_PACK); restPack.catch(function () {}); }
    progress();
    const script = document.createElement('script');
    script.src = GAME;
    script.onerror = function () { fail('The game could not load. Check the connection and reload the page.'); };
    document.body.appendChild(script);
  }

  // --- once the game has all its files ---------------------------------------------------
  // Not before: they come first. The tab's icon (35 kB less on the way to the first frame), and
  // the service worker, which keeps the game's files so the next start needs no network (had it
  // started earlier, it would have fetched the rest a second time).
  function allArrived() {
    const icon = document.querySelector('link[rel=icon]');
    if (icon) icon.href = ICON;
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.log('Coral Rush: the game is not kept for offline play: ' + e.message);
    });
  }

  // The game's state as its scripted sessions' `dump` prints it.
  const running = function () { return window.Module && Module.calledRun; };
  window.coralDump = function () {
    return running() ? JSON.parse(UTF8ToString(Module._coral_dump())) : null;
  };
  // Where a finger presses the board's cell, in the game's screen pixels: [x, y] or null.
  window.coralCellPoint = function (row, col) {
    return running() ? JSON.parse(UTF8ToString(Module._coral_cell_point(row, col))) : null;
  };
  window.coralFrameStats = function () {
    return running() ? JSON.parse(UTF8ToString(Module._coral_frame_stats())) : null;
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
    if (!running()) return;
    Module._coral_set_background(document.hidden ? 1 : 0);
    if (document.hidden) saveStorage();
  });
  window.addEventListener('pagehide', function () { if (running()) saveStorage(); });

  // Browsers keep sound off until the player touches the page: start it on the first touch.
  function startSound() {
    const sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    window.addEventListener(type, startSound, { capture: true, passive: true });
  });

  window.addEventListener('error', function (e) {
    if (!loading.classList.contains('gone')) fail('The game could not start: ' + e.message);
  });

  const missing = missingFeature();
  if (missing) {
    setState('unsupported');
    loading.classList.add('failed');
    fill.parentNode.style.display = 'none';
    status.textContent = missing;
    return;
  }
  own(start);
})();
