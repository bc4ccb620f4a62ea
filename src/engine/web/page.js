// The page around the web player: checks what the browser offers, loads
// the game's archive with a progress bar, keeps the player's files in the
// browser's storage and starts the engine on a click (browsers let sound
// start only from one). Everything is fetched by relative URL, so the
// folder plays from any static host.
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
  var canvas = document.getElementById('canvas');

  function keep(line) {
    if (state.log.length >= kLogLines)
      state.log.splice(0, kLogLines / 2);
    state.log.push(line);
  }

  function say(text) {
    statusLine.textContent = text;
  }

  function stop(text) {
    state.error = text;
    keep('Page: ' + text + ', ERROR');
    statusLine.className = 'error';
    say(text);
    bar.hidden = true;
    startButton.hidden = true;
    cover.className = '';
    cover.hidden = false;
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
    return (bytes / 1048576).toFixed(1) + ' MB';
  }

  function showProgress(received, total) {
    state.download = {received: received, total: total};
    bar.hidden = false;
    if (total > 0 && received <= total) {
      bar.className = '';
      fill.style.width = (100 * received / total).toFixed(1) + '%';
      say('Loading… ' + megabytes(received) + ' of ' + megabytes(total));
    } else {
      // No length, or a compressed one that the bytes outgrow.
      bar.className = 'unknown';
      say('Loading… ' + megabytes(received));
    }
  }

  // The whole body, read as it streams in so that the bar moves.
  function download(url, progress) {
    return fetch(url).then(function (response) {
      if (!response.ok)
        throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !progress)
        return response.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
      var reader = response.body.getReader();
      var bytes = new Uint8Array(total || 1048576);
      var received = 0;
      progress(0, total);
      function pump() {
        return reader.read().then(function (chunk) {
          if (chunk.done)
            return bytes.subarray(0, received);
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

  function overrideFiles() {
    return fetch('files.json').then(function (response) {
      if (response.status === 404)
        return [];
      if (!response.ok)
        throw new Error('files.json: ' + response.status + ' ' + response.statusText);
      return response.json();
    }).then(function (list) {
      if (!Array.isArray(list) || !list.every(safeRelative))
        throw new Error('files.json does not list files below data_override/');
      return Promise.all(list.map(function (path) {
        var url = 'data_override/' + path.split('/').map(encodeURIComponent).join('/');
        return download(url, null).then(function (bytes) { return {path: path, bytes: bytes}; });
      }));
    });
  }

  function writeFile(FS, path, bytes) {
    var folder = path.substring(0, path.lastIndexOf('/'));
    if (folder)
      FS.mkdirTree(folder);
    FS.writeFile(path, bytes, {canOwn: true});
  }

  function decodeBase64(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i)
      bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The player's folder lives in IndexedDB; its files must be there before
  // the engine reads its options and profiles.
  function mountUserFolder(FS) {
    var IDBFS = FS.filesystems.IDBFS || window.IDBFS;
    FS.mkdir('/user');
    FS.mount(IDBFS, {}, '/user');
    return new Promise(function (resolve) {
      FS.syncfs(true, function (error) {
        // Without storage (a browser that refuses it to this origin) the
        // game still plays; only its saves end with the page.
        if (error)
          keep('Page: the browser keeps no saves here (' + error + '), WARNING');
        resolve();
      });
    });
  }

  function prepareFiles(pak, overrides) {
    var FS = Module.FS;
    writeFile(FS, '/game/data.pak', pak);
    overrides.forEach(function (file) {
      writeFile(FS, '/game/data_override/' + file.path, file.bytes);
    });
    if (test) {
      Object.keys(test.files || {}).forEach(function (path) {
        writeFile(FS, path, decodeBase64(test.files[path]));
      });
    }
    return mountUserFolder(FS);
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
      print: function (text) { keep(text); console.log(text); },
      printErr: function (text) { keep(text); console.warn(text); },
      onRuntimeInitialized: resolve,
      glintFirstFrame: function () { state.firstFrameMs = performance.now(); },
      onExit: function (status) {
        state.exitCode = status;
        state.phase = 'exited';
        say('The game has ended. Reload the page to play again.');
        cover.className = '';
        cover.hidden = false;
      },
      onAbort: function (what) { stop('The game stopped: ' + what); },
    };
    if (test && test.frameTimes)
      timeFrames();
  });

  function loadEngine() {
    var script = document.createElement('script');
    script.src = 'glint.js';
    script.onerror = function () { stop('Could not load glint.js'); };
    document.body.appendChild(script);
  }

  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  var missing = missingFeature();
  if (missing) {
    stop('This game needs ' + missing + ', which this browser does not offer or has turned off.');
    return;
  }
  loadEngine();
  Promise.all([download('data.pak', showProgress), overrideFiles(), runtimeReady])
    .then(function (loaded) { return prepareFiles(loaded[0], loaded[1]); })
    .then(function () {
      state.phase = 'ready';
      if (test && test.autostart)
        start();
      else
        waitForClick();
    })
    .catch(function (error) { stop('Could not load the game: ' + (error && error.message || error)); });
})();
