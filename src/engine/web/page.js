// The page around the web player: checks what the browser offers, loads
// the game's archive with a progress bar, keeps the player's files in the
// browser's storage and starts the engine on a click (browsers let sound
// start only from one). Everything is fetched by relative URL, so the
// folder plays from any static host. Every error it shows offers to try
// again. What it says is in the game's language: glint-tool ship --web
// wrote its texts into index.html.
(function () {
  'use strict';

  // A harness sets window.glintTest before this script runs: its files,
  // environment and arguments replace the player's start, and it needs no
  // click.
  var test = window.glintTest || null;
  var state = window.glintState = {
    phase: 'loading', exitCode: null, firstFrameMs: null, error: null, log: [],
  };
  // Lines kept for a harness; a long session must not hold all of them.
  var kLogLines = 100000;

  var cover = document.getElementById('cover');
  var bar = document.getElementById('bar');
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var startButton = document.getElementById('start');
  var againButton = document.getElementById('again');
  var notice = document.getElementById('notice');
  var canvas = document.getElementById('canvas');
  var entry = document.getElementById('entry');
  var spoken = document.getElementById('spoken');
  var texts = document.getElementById('texts');

  // A text of the page in the game's language, as glint-tool wrote it into
  // the page, each placeholder taking the next argument (those without one
  // vanish, as in the game's own texts).
  function text(key) {
    var item = texts.content.querySelector('[data-key="' + key + '"]');
    if (!item)
      return key;
    var parts = item.textContent.split(item.getAttribute('data-placeholder'));
    var out = parts[0];
    for (var i = 1; i < parts.length; ++i)
      out += (i < arguments.length ? String(arguments[i]) : '') + parts[i];
    return out;
  }

  // Numbers as the game's language writes them; a language the browser
  // cannot name as a locale writes them as English does.
  var decimal = (function () {
    var options = {minimumFractionDigits: 1, maximumFractionDigits: 1};
    try {
      return new Intl.NumberFormat(document.documentElement.lang, options);
    } catch (unknown) {
      return new Intl.NumberFormat('en', options);
    }
  })();

  function keep(line) {
    if (state.log.length >= kLogLines)
      state.log.splice(0, kLogLines / 2);
    state.log.push(line);
  }

  function say(message) {
    statusLine.textContent = message;
  }

  function stop(message) {
    state.error = message;
    keep('Page: ' + message + ', ERROR');
    statusLine.className = 'error';
    say(message);
    bar.hidden = true;
    startButton.hidden = true;
    againButton.hidden = false;
    cover.className = '';
    cover.hidden = false;
  }

  // Shown over the game as well: a warning the player must not miss.
  function warn(message) {
    keep('Page: ' + message + ', WARNING');
    document.getElementById('notice-text').textContent = message;
    notice.hidden = false;
  }

  function missingFeature() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
      return 'WebAssembly';
    // A canvas of its own: the first context made on the game's canvas
    // would fix the attributes the engine asks for.
    var probe = document.createElement('canvas');
    if (!probe.getContext('webgl') && !probe.getContext('experimental-webgl'))
      return 'WebGL';
    return null;
  }

  function megabytes(bytes) {
    return text('web_megabytes', decimal.format(bytes / 1048576));
  }

  function showProgress(received, total) {
    state.download = {received: received, total: total};
    bar.hidden = false;
    if (total > 0 && received <= total) {
      var percent = (100 * received / total).toFixed(1);
      bar.className = '';
      fill.style.width = percent + '%';
      say(text('web_loading_part', megabytes(received), megabytes(total)));
      bar.setAttribute('aria-valuenow', percent);
    } else {
      // No length, or a compressed one that the bytes outgrow: a bar
      // without a value, which assistive technology calls busy.
      bar.className = 'unknown';
      say(text('web_loading_amount', megabytes(received)));
      bar.removeAttribute('aria-valuenow');
    }
    bar.setAttribute('aria-valuetext', statusLine.textContent);
  }

  // A count glint-tool wrote into the page; null for a page made by hand.
  function shipped(name) {
    var meta = document.querySelector('meta[name="' + name + '"]');
    var count = meta ? Number(meta.getAttribute('content')) : NaN;
    return count >= 0 && Math.floor(count) === count ? count : null;
  }

  // The archive's size in bytes; 0 when unknown.
  function archiveSize() {
    return shipped('glint-archive-size') || 0;
  }

  // A host that sends no length ends the body by closing the connection,
  // so a cut connection looks like a whole archive: its size tells.
  function checkWhole(url, bytes, size) {
    if (size && bytes.length !== size)
      throw new Error(text('web_incomplete', url, bytes.length, size));
    return bytes;
  }

  // The whole body, read as it streams in so that the bar moves; size, when
  // known, is the length of the whole (the bar's total however the host
  // sends it).
  function download(url, progress, size) {
    return fetch(url).then(function (response) {
      if (!response.ok)
        throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      var total = size || Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !progress) {
        return response.arrayBuffer().then(function (buffer) {
          return checkWhole(url, new Uint8Array(buffer), size);
        });
      }
      var reader = response.body.getReader();
      var bytes = new Uint8Array(total || 1048576);
      var received = 0;
      progress(0, total);
      function pump() {
        return reader.read().then(function (chunk) {
          if (chunk.done)
            return checkWhole(url, bytes.subarray(0, received), size);
          if (received + chunk.value.length > bytes.length) {
            var larger = new Uint8Array(Math.max(bytes.length * 2, received + chunk.value.length));
            larger.set(bytes.subarray(0, received));
            bytes = larger;
          }
          bytes.set(chunk.value, received);
          received += chunk.value.length;
          progress(received, total);
          return pump();
        });
      }
      return pump();
    });
  }

  // A relative path below data_override/ as files.json lists it; nothing
  // that climbs out or starts at the root.
  function safeRelative(path) {
    return typeof path === 'string' && path !== '' && path[0] !== '/' &&
      path.split('/').every(function (name) { return name !== '' && name !== '.' && name !== '..'; });
  }

  // A game shipped without override files has no list to ask for. A page
  // made by hand asks, and takes a list that is not there for none.
  function overrideFiles() {
    var count = shipped('glint-override-files');
    if (count === 0)
      return Promise.resolve([]);
    return fetch('files.json').then(function (response) {
      if (response.status === 404 && count === null)
        return [];
      if (!response.ok)
        throw new Error('files.json: ' + response.status + ' ' + response.statusText);
      return response.json();
    }).then(function (list) {
      if (!Array.isArray(list) || !list.every(safeRelative))
        throw new Error('files.json does not list files below data_override/');
      return Promise.all(list.map(function (path) {
        var url = 'data_override/' + path.split('/').map(encodeURIComponent).join('/');
        return download(url, null, 0).then(function (bytes) { return {path: path, bytes: bytes}; });
      }));
    });
  }

  function writeFile(FS, path, bytes) {
    var folder = path.substring(0, path.lastIndexOf('/'));
    if (folder)
      FS.mkdirTree(folder);
    FS.writeFile(path, bytes, {canOwn: true});
  }

  function decodeBase64(encoded) {
    var binary = atob(encoded);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i)
      bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // --- the player's folder ------------------------------------------------
  // The player's files (/user) live in the page's memory and, file by file,
  // in IndexedDB, laid out as emscripten's IDBFS lays them out (database
  // "/user", store "FILE_DATA", {timestamp, mode, contents} by path), so
  // that folders kept by earlier pages still load. A change is written in
  // the task that made it, so that a page closed right after a save has
  // handed it to the browser; and only what this page changed or removed
  // is written, never the folder whole, which would remove what another
  // page of this site stored meanwhile.
  var kUserFolder = '/user';
  var kStoreVersion = 21;
  var kFiles = 'FILE_DATA';
  // known: the time of each entry as this page last read or wrote it.
  // written: for each file this page wrote, whether the store has it yet
  // ('pending', 'stored' or 'refused'), which the engine asks for before it
  // tells the game that a save is kept.
  var store = {db: null, known: {}, written: {}, warned: false};

  function openStore() {
    return new Promise(function (resolve, reject) {
      var request = indexedDB.open(kUserFolder, kStoreVersion);
      request.onupgradeneeded = function () {
        var db = request.result;
        var files = db.objectStoreNames.contains(kFiles) ? request.transaction.objectStore(kFiles)
                                                          : db.createObjectStore(kFiles);
        if (!files.indexNames.contains('timestamp'))
          files.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (event) {
        event.preventDefault();
        reject(request.error);
      };
    });
  }

  function readStore(db) {
    return new Promise(function (resolve, reject) {
      var entries = [];
      var transaction = db.transaction([kFiles], 'readonly');
      var reading = transaction.objectStore(kFiles).openCursor();
      reading.onsuccess = function () {
        var cursor = reading.result;
        if (!cursor)
          return;
        entries.push({path: cursor.key, entry: cursor.value});
        cursor.continue();
      };
      transaction.oncomplete = function () { resolve(entries); };
      transaction.onabort = function () { reject(transaction.error); };
    });
  }

  function timeOf(entry) {
    var time = entry && entry.timestamp instanceof Date ? entry.timestamp.getTime() : Number(entry && entry.timestamp);
    return isFinite(time) ? time : 0;
  }

  // A stored entry back in the page's memory; one of the wrong shape (the
  // store is the player's to edit) is left out and named.
  function restore(FS, path, entry) {
    var inside = typeof path === 'string' && path.indexOf(kUserFolder + '/') === 0 &&
      safeRelative(path.substring(kUserFolder.length + 1));
    var mode = entry && Number(entry.mode);
    try {
      if (inside && FS.isDir(mode))
        FS.mkdirTree(path);
      else if (inside && FS.isFile(mode) && entry.contents instanceof Uint8Array)
        writeFile(FS, path, entry.contents);
      else
        throw new Error('no file or folder of the player');
      var time = timeOf(entry);
      FS.utime(path, time, time);
      store.known[path] = FS.stat(path).mtime.getTime();
    } catch (error) {
      keep('Page: the stored entry ' + String(path) + ' is left out (' + error.message + '), WARNING');
    }
  }

  function storeFailed(error) {
    keep('Page: the browser keeps no saves here (' + (error && error.name || error) + '), WARNING');
    if (store.warned)
      return;
    store.warned = true;
    warn(text('web_no_saves'));
  }

  // The player's files must be in place before the engine reads its
  // options and profiles. Without a store (a browser that refuses one to
  // this site) the game plays on, and the player is told.
  function loadUserFolder(FS) {
    FS.mkdir(kUserFolder);
    return Promise.resolve().then(openStore).then(function (db) {
      return readStore(db).then(function (entries) {
        entries.sort(function (a, b) { return a.path < b.path ? -1 : a.path > b.path ? 1 : 0; });
        entries.forEach(function (stored) { restore(FS, stored.path, stored.entry); });
        store.db = db;
      });
    }).catch(storeFailed);
  }

  // Every file and folder below /user with its time.
  function localEntries(FS) {
    var found = {};
    (function walk(folder) {
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..')
          return;
        var path = folder + '/' + name, stat = FS.stat(path);
        found[path] = {time: stat.mtime.getTime(), mode: stat.mode};
        if (FS.isDir(stat.mode))
          walk(path);
      });
    })(kUserFolder);
    return found;
  }

  function storedEntry(FS, path, local) {
    var entry = {timestamp: new Date(local.time), mode: local.mode};
    if (FS.isFile(local.mode))
      entry.contents = FS.readFile(path);
    return entry;
  }

  // Writes what this page changed below /user since it last read or wrote
  // the store: the file at path always (a rewrite in the same millisecond
  // keeps its time), every other entry whose time differs from the one
  // known, and the removal of each known entry that is gone.
  function storeChanges(path) {
    var FS = Module.FS;
    if (!store.db) {
      record(path ? [path] : [], null, 'refused');
      return;
    }
    var local = localEntries(FS);
    var puts = Object.keys(local).filter(function (at) {
      return at === path || store.known[at] !== local[at].time;
    }).sort();
    var removals = Object.keys(store.known).filter(function (at) { return !(at in local); }).sort().reverse();
    if (!puts.length && !removals.length)
      return;
    var removed = {};
    var transaction = null;
    try {
      transaction = store.db.transaction([kFiles], 'readwrite');
      var files = transaction.objectStore(kFiles);
      puts.forEach(function (at) {
        files.put(storedEntry(FS, at, local[at]), at);
        store.known[at] = local[at].time;
      });
      removals.forEach(function (at) {
        files.delete(at);
        removed[at] = store.known[at];
        delete store.known[at];
      });
    } catch (error) {
      abandon(transaction);
      retryLater(puts, removed);
      record(puts, null, 'refused');
      storeFailed(error);
      return;
    }
    record(puts, transaction, 'pending');
    Module.glintSyncing++;
    transaction.oncomplete = function () {
      Module.glintSyncing--;
      settle(puts, transaction, 'stored');
    };
    transaction.onabort = function () {
      Module.glintSyncing--;
      retryLater(puts, removed);
      settle(puts, transaction, 'refused');
      storeFailed(transaction.error);
    };
    // Handed to the browser now rather than when this task ends.
    if (transaction.commit)
      transaction.commit();
  }

  function record(paths, transaction, outcome) {
    paths.forEach(function (at) { store.written[at] = {transaction: transaction, outcome: outcome}; });
  }

  // A file's latest write decides: an older transaction that ends after it
  // says nothing of the file.
  function settle(paths, transaction, outcome) {
    record(paths.filter(function (at) { return store.written[at].transaction === transaction; }),
           transaction, outcome);
  }

  function writtenOutcome(path) {
    var latest = store.written[path];
    return latest ? latest.outcome : store.db ? 'stored' : 'refused';
  }

  // What did not reach the store is written again with the next change: a
  // time no file has, and the removals known again.
  function retryLater(puts, removed) {
    puts.forEach(function (at) { store.known[at] = -1; });
    Object.keys(removed).forEach(function (at) { store.known[at] = removed[at]; });
  }

  // A transaction that failed while its requests were made may already
  // have ended by itself.
  function abandon(transaction) {
    try {
      if (transaction)
        transaction.abort();
    } catch (ended) {
      keep('Page: the store write had ended (' + ended.name + ')');
    }
  }

  function prepareFiles(pak, overrides) {
    var FS = Module.FS;
    writeFile(FS, '/game/data.pak', pak);
    overrides.forEach(function (file) {
      writeFile(FS, '/game/data_override/' + file.path, file.bytes);
    });
    return loadUserFolder(FS).then(function () {
      if (!test)
        return;
      Object.keys(test.files || {}).forEach(function (path) {
        writeFile(FS, path, decodeBase64(test.files[path]));
      });
    });
  }

  // --- typing on a touch screen -------------------------------------------
  // While the game asks for text, a player without a keyboard types into
  // an input over the game, which brings up a phone's own keyboard. The
  // keys of a real keyboard (they have a code) reach the player from the
  // window as they always do, and the window takes their text before the
  // input sees it. What else changes the input is handed over: characters
  // as typed, characters taken back (Backspace, an input method's
  // correction) as Backspace, and Return as Return. The input keeps what
  // was typed, as the phone's keyboard believes it does.
  var typed = '';

  function touchScreen() {
    return navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  }

  function typeKey(code) {
    if (Module._glint_page_key)
      Module._glint_page_key(code);
  }

  function typeText(text) {
    if (Module._glint_page_typed)
      Array.from(text).forEach(function (character) { Module._glint_page_typed(character.codePointAt(0)); });
  }

  function entryChanged() {
    var now = entry.value, same = 0;
    while (same < typed.length && same < now.length && typed[same] === now[same])
      ++same;
    // Never half a character of two UTF-16 units.
    if (same > 0 && /[\ud800-\udbff]/.test(typed[same - 1]))
      --same;
    for (var taken = Array.from(typed.substring(same)).length; taken > 0; --taken)
      typeKey(8);
    typeText(now.substring(same));
    typed = now;
  }

  // Return, and Backspace where the input has nothing left to take back
  // (the game's field may still have), from a keyboard whose keys have no
  // code.
  function entryKey(event) {
    if (event.code)
      return;
    if (event.key === 'Enter') {
      event.preventDefault();
      typeKey(13);
    } else if (event.key === 'Backspace' && entry.value === '') {
      event.preventDefault();
      typeKey(8);
    }
  }

  // The engine asks (text_entry_web.cpp); a page without a touch screen has
  // a keyboard and shows nothing.
  function showEntry(shown) {
    if (shown && touchScreen()) {
      entry.value = typed = '';
      entry.hidden = false;
      entry.focus({preventScroll: true});
    } else if (!entry.hidden) {
      entry.hidden = true;
      entry.blur();
      canvas.focus();
    }
  }

  entry.addEventListener('input', entryChanged);
  entry.addEventListener('keydown', entryKey);

  // --- read-aloud ---------------------------------------------------------
  // The engine's voice (speech_web.cpp): the live region takes each text,
  // so that a screen reader says it where the browser's synthesis is off,
  // and the synthesis says it, cutting off the text before. True when the
  // browser has a synthesis to say it with.
  function speak(said, language) {
    // Emptied first: the same text twice is news to a screen reader too.
    spoken.textContent = '';
    spoken.textContent = said;
    var synthesis = window.speechSynthesis;
    if (!synthesis || typeof SpeechSynthesisUtterance !== 'function')
      return false;
    var utterance = new SpeechSynthesisUtterance(said);
    if (language)
      utterance.lang = language.replace(/_/g, '-');
    synthesis.cancel();
    synthesis.speak(utterance);
    return true;
  }

  // Browsers start sound only from a user's gesture: the context is made
  // here and handed to SDL, which takes one it finds over making its own.
  function startAudio() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
      return;
    try {
      var context = new Context();
      if (context.resume)
        context.resume();
      Module.SDL2 = Module.SDL2 || {};
      Module.SDL2.audioContext = context;
    } catch (error) {
      keep('Page: no sound (' + error + '), WARNING');
    }
  }

  function start() {
    if (state.phase !== 'ready')
      return;
    startAudio();
    cover.hidden = true;
    canvas.focus();
    var cwd = (test && test.cwd) || '/game';
    Module.FS.mkdirTree(cwd);
    Module.FS.chdir(cwd);
    state.phase = 'running';
    Module.callMain((test && test.args) || ['/game']);
  }

  function waitForClick() {
    bar.hidden = true;
    say('');
    startButton.hidden = false;
    cover.className = 'clickable';
    cover.addEventListener('click', start);
    startButton.focus();
  }

  // The C library copies the environment while the runtime starts, before
  // the archive has arrived: the variables are set before that.
  function setEnvironment() {
    var ENV = Module.ENV;
    ENV.XDG_DATA_HOME = '/user';
    if (test)
      Object.keys(test.env || {}).forEach(function (name) { ENV[name] = String(test.env[name]); });
  }

  // Each frame of the main loop until its pixels are drawn (the browser
  // draws WebGL elsewhere, and finish() waits for it), and the time from
  // one frame's start to the next, the browser's showing of it included.
  function timeFrames() {
    var began = 0;
    state.frameMs = [];
    state.frameGapMs = [];
    Module.preMainLoop = function () {
      var now = performance.now();
      if (began)
        state.frameGapMs.push(now - began);
      began = now;
    };
    Module.postMainLoop = function () {
      if (Module.ctx)
        Module.ctx.finish();
      state.frameMs.push(performance.now() - began);
    };
  }

  var runtimeReady = new Promise(function (resolve) {
    window.Module = {
      canvas: canvas,
      noInitialRun: true,
      preRun: [setEnvironment],
      print: function (line) { keep(line); console.log(line); },
      printErr: function (line) { keep(line); console.warn(line); },
      onRuntimeInitialized: resolve,
      glintSyncing: 0, // store writes issued and not done (tests wait for 0)
      glintStore: {changed: storeChanges, outcome: writtenOutcome},
      glintFirstFrame: function () { state.firstFrameMs = performance.now(); },
      glintTextEntry: {show: showEntry},
      glintSpeech: {say: speak},
      onExit: function (status) {
        showEntry(false);
        state.exitCode = status;
        state.phase = 'exited';
        say(text('web_ended'));
        cover.className = '';
        cover.hidden = false;
      },
      onAbort: function (what) { stop(text('web_stopped', what)); },
    };
    if (test && test.frameTimes)
      timeFrames();
  });

  function loadEngine() {
    var script = document.createElement('script');
    script.src = 'glint.js';
    script.onerror = function () { stop(text('web_player_failed')); };
    document.body.appendChild(script);
  }

  // One page of a game at a time: two would each keep their own copy of
  // the player's files and write over each other's saves. The lock is the
  // browser's and ends with the page however it ends. Browsers offer it to
  // secure pages (https, or this computer) only; elsewhere two pages of a
  // game still keep each other's files, each writing only its own changes.
  // A browser that keeps no data for the site refuses the lock too; its
  // pages keep nothing to write over.
  function holdGame() {
    if (!navigator.locks)
      return Promise.resolve(true);
    var name = 'glint ' + location.pathname.replace(/[^/]*$/, '');
    // A page of the game closed a moment ago gives its lock back a moment
    // later: the lock is asked for again for a while before the game counts
    // as open elsewhere.
    var tries = 12;
    function ask(resolve) {
      navigator.locks.request(name, {ifAvailable: true}, function (lock) {
        if (lock)
          resolve(true);
        else if (--tries > 0)
          setTimeout(function () { ask(resolve); }, 250);
        else
          resolve(false);
        return lock && new Promise(function () {});
      }).catch(function (error) {
        keep('Page: no lock for the game (' + error.name + ')');
        resolve(true);
      });
    }
    return new Promise(ask);
  }

  function load() {
    loadEngine();
    Promise.all([download('data.pak', showProgress, archiveSize()), overrideFiles(), runtimeReady])
      .then(function (loaded) { return prepareFiles(loaded[0], loaded[1]); })
      .then(function () {
        state.phase = 'ready';
        if (test && test.autostart)
          start();
        else
          waitForClick();
      })
      .catch(function (error) { stop(text('web_load_failed', error && error.message || error)); });
  }

  // A long press opens no menu over the game or the page around it; the
  // input keeps its own (to paste).
  document.addEventListener('contextmenu', function (event) {
    if (event.target !== entry)
      event.preventDefault();
  });
  againButton.addEventListener('click', function () { location.reload(); });
  document.getElementById('notice-close').addEventListener('click', function () { notice.hidden = true; });
  // Files the engine writes without telling (a developer's console
  // history) reach the store before the page may be gone.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden')
      storeChanges(null);
  });
  window.addEventListener('pagehide', function () { storeChanges(null); });

  var missing = missingFeature();
  if (missing) {
    stop(text('web_needs', missing));
    return;
  }
  holdGame().then(function (held) {
    if (held)
      load();
    else
      stop(text('web_already_open'));
  });
})();
