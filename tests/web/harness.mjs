// Drives the web player in Debian's headless chromium: the DevTools
// protocol over a pipe (fds 3 and 4, NUL-separated JSON), a static server of
// our own on 127.0.0.1, and the page's own state (window.glintState) read by
// evaluating expressions in it. Nothing beyond Node itself is needed.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

export const sourceDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const chromiumPath = process.env.GLINT_CHROMIUM || '/usr/bin/chromium';
const showLog = process.env.GLINT_PAGE_LOG === '1';

// A main thread that does not answer for this long has hung.
const kAnswerMs = 60000;

export class TestFailure extends Error {}

export function fail(message) {
  throw new TestFailure(message);
}

// The status CTest reads as a skip (SKIP_RETURN_CODE).
export const kSkip = 77;

export function tempDir(label) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `glint-web-${label}-`));
}

export function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'buffer', maxBuffer: 1 << 28, ...options });
  if (result.error)
    fail(`${command}: ${result.error.message}`);
  return { status: result.status, out: result.stdout.toString(), err: result.stderr.toString() };
}

// --- the static server ------------------------------------------------

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves folder at http://127.0.0.1:PORT/ as any static host does: files by
// path, 404 for anything else. routes maps a path to a handler(req, res)
// for answers a test makes itself. Resolves to {url, close}.
export function serve(folder, routes = {}) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (routes[url.pathname])
      return routes[url.pathname](req, res);
    const file = path.join(folder, decodeURIComponent(url.pathname).replace(/\/$/, '/index.html'));
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      return res.end('not found');
    }
    const bytes = fs.readFileSync(file);
    res.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': bytes.length, 'Cache-Control': 'no-store',
    });
    res.end(bytes);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
      });
    });
  });
}

// A route that streams file in pieces, with or without its length.
export function streamedFile(file, withLength) {
  return (req, res) => {
    const bytes = fs.readFileSync(file);
    res.writeHead(200, withLength ? { 'Content-Length': bytes.length } : {});
    let at = 0;
    const next = () => {
      if (at >= bytes.length)
        return res.end();
      res.write(bytes.subarray(at, at + 65536));
      at += 65536;
      setTimeout(next, 2);
    };
    next();
  };
}

// A route that sends half of file, then closes the connection: without a
// length or a chunked body, that is how a whole body ends too.
export function cutFile(file) {
  return (req, res) => {
    const bytes = fs.readFileSync(file);
    req.socket.write('HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n');
    req.socket.end(bytes.subarray(0, bytes.length >> 1));
  };
}

// --- the browser ------------------------------------------------------

const kFlags = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--remote-debugging-pipe', '--window-size=1024,768',
];

// A browser profile whose settings block every site's data, as a player
// can set it.
export function blockingProfile(folder) {
  fs.mkdirSync(path.join(folder, 'Default'), { recursive: true });
  fs.writeFileSync(path.join(folder, 'Default', 'Preferences'),
    JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  return folder;
}

export class Browser {
  // userDataDir: a fresh folder unless a test reopens one (a player coming
  // back). extraFlags: to take features away from the page.
  static async launch(userDataDir, extraFlags = []) {
    if (!fs.existsSync(chromiumPath))
      fail(`no browser at ${chromiumPath}: apt-get install chromium`);
    const child = spawn(chromiumPath, [...kFlags, ...extraFlags, `--user-data-dir=${userDataDir}`, 'about:blank'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
    });
    const browser = new Browser(child);
    await browser.send('Target.setDiscoverTargets', { discover: false });
    return browser;
  }

  constructor(child) {
    this.child = child;
    this.nextId = 1;
    this.waiting = new Map();
    this.sessions = new Map();
    this.stderr = '';
    this.exited = false;
    let pending = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      for (let end; (end = pending.indexOf(0)) >= 0; pending = pending.subarray(end + 1))
        this.dispatch(JSON.parse(pending.subarray(0, end).toString()));
    });
    child.stderr.on('data', (chunk) => { this.stderr = (this.stderr + chunk).slice(-8000); });
    child.on('exit', () => {
      this.exited = true;
      for (const { reject } of this.waiting.values())
        reject(new TestFailure(`the browser ended\n${this.stderr}`));
      this.waiting.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const call = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (call && message.error)
        call.reject(new TestFailure(`${call.method}: ${message.error.message}`));
      else if (call)
        call.resolve(message.result);
      return;
    }
    const session = this.sessions.get(message.sessionId);
    if (session)
      session.event(message.method, message.params);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited)
      return Promise.reject(new TestFailure(`the browser ended\n${this.stderr}`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId)
      message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // A window of its own: a tab behind another gets no frames.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank', newWindow: true });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    this.sessions.set(sessionId, page);
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    return page;
  }

  async close() {
    if (this.exited)
      return;
    const ended = new Promise((resolve) => this.child.once('exit', resolve));
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 10000);
    await ended;
    clearTimeout(timer);
  }
}

// --- one page ---------------------------------------------------------

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.problems = [];
    this.loadWaiters = [];
    this.eventWaiters = new Map();
  }

  // Resolves with the parameters of the page's next event of that method.
  nextEvent(method) {
    return new Promise((resolve) => {
      if (!this.eventWaiters.has(method))
        this.eventWaiters.set(method, []);
      this.eventWaiters.get(method).push(resolve);
    });
  }

  // Closes the tab, as a player does.
  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
    this.browser.sessions.delete(this.sessionId);
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  event(method, params) {
    const waiting = this.eventWaiters.get(method);
    if (waiting)
      waiting.splice(0).forEach((resolve) => resolve(params));
    if (method === 'Runtime.exceptionThrown') {
      const details = params.exceptionDetails;
      const text = details.exception ? details.exception.description || details.exception.value : details.text;
      this.problems.push(`exception in the page: ${text}`);
    } else if (method === 'Runtime.consoleAPICalled' && showLog) {
      console.log('page:', params.args.map((arg) => arg.value ?? arg.description ?? '').join(' '));
    } else if (method === 'Page.loadEventFired') {
      this.loadWaiters.splice(0).forEach((resolve) => resolve());
    }
  }

  // Opens url with window.glintTest set to test before any script runs,
  // after the script prelude when there is one.
  async open(url, test, prelude = '') {
    if (this.testScript)
      await this.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: this.testScript });
    this.testScript = null;
    if (test || prelude) {
      const source = prelude + (test ? `window.glintTest = ${JSON.stringify(test)};` : '');
      ({ identifier: this.testScript } = await this.send('Page.addScriptToEvaluateOnNewDocument', { source }));
    }
    this.problems = [];
    const loaded = new Promise((resolve) => this.loadWaiters.push(resolve));
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText)
      fail(`cannot open ${url}: ${errorText}`);
    await loaded;
  }

  // The value of expression in the page; a main thread that does not
  // answer within kAnswerMs has stopped.
  async evaluate(expression, awaitPromise = false) {
    let timer;
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new TestFailure(`the page did not answer for ${kAnswerMs / 1000} s`)), kAnswerMs);
    });
    try {
      const answer = await Promise.race([
        this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise }), timeout]);
      if (answer.exceptionDetails)
        fail(`evaluating ${expression}: ${answer.exceptionDetails.exception?.description ?? answer.exceptionDetails.text}`);
      return answer.result.value;
    } finally {
      clearTimeout(timer);
    }
  }

  async state() {
    return this.evaluate(`window.glintState && {phase: glintState.phase, exitCode: glintState.exitCode,
      firstFrameMs: glintState.firstFrameMs, error: glintState.error, lines: glintState.log.length}`);
  }

  async log(from = 0) {
    return (await this.evaluate(`window.glintState ? glintState.log.slice(${from}) : []`)) || [];
  }

  // Polls the page until done(state) holds, printing new log lines with
  // GLINT_PAGE_LOG=1; fails on an exception, a page error, an engine
  // ERROR line (unless allowErrors) or after timeoutMs, with the log's end.
  async waitFor(done, { timeoutMs = 600000, allowErrors = false, what = 'the page' } = {}) {
    const started = Date.now();
    let seen = 0;
    for (;;) {
      const state = await this.state();
      if (state && state.lines > seen) {
        const fresh = await this.log(seen);
        seen += fresh.length;
        if (showLog)
          fresh.forEach((line) => console.log('log:', line));
        const error = fresh.find((line) => /ERROR/.test(line));
        if (error && !allowErrors)
          this.problems.push(`the log has an error: ${error}`);
      }
      if (state && state.error)
        this.problems.push(`the page stopped: ${state.error}`);
      if (this.problems.length)
        await this.failWith(this.problems.join('\n'));
      if (state && await done(state))
        return state;
      if (Date.now() - started > timeoutMs)
        await this.failWith(`${what} took longer than ${timeoutMs / 1000} s (phase ${state && state.phase})`);
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
  }

  async waitForExit(options = {}) {
    return this.waitFor((state) => state.phase === 'exited', { what: 'the run', ...options });
  }

  async failWith(message) {
    let tail = [];
    try {
      tail = (await this.log()).slice(-40);
    } catch (error) {
      tail = [`(the log cannot be read: ${error.message})`];
    }
    fail(`${message}\nthe page's last log lines:\n${tail.join('\n')}`);
  }

  // A file of the page's file system, or null when it has none.
  async readFile(file) {
    const text = await this.evaluate(`(() => {
      try {
        const bytes = Module.FS.readFile(${JSON.stringify(file)});
        let binary = '';
        for (let at = 0; at < bytes.length; at += 32768)
          binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 32768));
        return btoa(binary);
      } catch (error) { return null; }
    })()`);
    return text === null ? null : Buffer.from(text, 'base64');
  }
}

// --- what the tests share ---------------------------------------------

// The web player's build: GLINT_WEB_ENGINE, else the build folder that
// scripts/build-web makes.
export function webEngineFolder() {
  if (process.env.GLINT_WEB_ENGINE)
    return path.resolve(process.env.GLINT_WEB_ENGINE);
  return path.resolve(sourceDir, process.env.GLINT_WEB_BUILD_DIR || 'build-web', 'src');
}

// Exits with the skip status when the web player is absent because its
// compiler is not installed; an absent build with the compiler there is a
// failure (scripts/test builds it first).
export function requireWebEngine() {
  const folder = webEngineFolder();
  if (fs.existsSync(path.join(folder, 'glint.js')) && fs.existsSync(path.join(folder, 'glint.wasm')))
    return folder;
  const compiler = (process.env.PATH || '').split(':').some((folder) => folder && fs.existsSync(path.join(folder, 'emcc')));
  if (!compiler) {
    console.log(`SKIP: no web player in ${folder} and no emcc to build it (Debian's emscripten: scripts/build-web uses it)`);
    process.exit(kSkip);
  }
  fail(`no web player in ${folder}: scripts/build-web builds it`);
}

export function toolPath() {
  return process.env.GLINT_TOOL || path.join(sourceDir, 'build/tools/glint-tool');
}

export function playerPath() {
  return process.env.GLINT_PLAYER || path.join(sourceDir, 'build/src/glint');
}

// glint-tool ship GAME OUT --web with the web player found by the tool
// as a player's build would be; returns OUT.
export function shipWeb(game, out, engine) {
  const shipped = run(toolPath(), ['ship', game, out, '--web', '--engine', engine]);
  if (shipped.status !== 0)
    fail(`glint-tool ship failed:\n${shipped.err}`);
  return out;
}

export function base64Files(files) {
  const out = {};
  for (const [name, bytes] of Object.entries(files))
    out[name] = Buffer.from(bytes).toString('base64');
  return out;
}

// --- a phone -----------------------------------------------------------

// The page as a phone shows it: a touch screen, the viewport of width x
// height CSS pixels at ratio device pixels each, upright when it is higher
// than wide and turned otherwise.
export async function emulatePhone(page, { width, height, ratio }) {
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  const orientation = width > height ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 };
  await page.send('Emulation.setDeviceMetricsOverride', {
    width, height, deviceScaleFactor: ratio, mobile: true, screenWidth: width, screenHeight: height,
    screenOrientation: orientation,
  });
}

// A finger put down at x, y (CSS pixels) and lifted again.
export async function tap(page, x, y) {
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The canvas's size on the page and its drawing buffer's.
export async function canvasSize(page) {
  return page.evaluate(`(() => { const c = document.getElementById('canvas');
    return {width: c.clientWidth, height: c.clientHeight, pixelWidth: c.width, pixelHeight: c.height}; })()`);
}

// --- pictures -----------------------------------------------------------

// A PNG's pixels as 0xRRGGBB numbers, top row first (8-bit RGB or RGBA,
// not interlaced: what the engine and the expected images write).
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47)
    fail('not a PNG image');
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9];
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || body[12] !== 0)
        fail(`PNG of depth ${depth}, colour type ${colour}, interlace ${body[12]}: not read here`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i)
    pixels[i] = (rows[i * channels] << 16) | (rows[i * channels + 1] << 8) | rows[i * channels + 2];
  return { width, height, pixels };
}

// Each shrink x shrink block as the rounded mean of its pixels, as the
// desktop tests compare shots with their quarter-size expected images.
export function shrink(image, factor) {
  const width = Math.floor(image.width / factor), height = Math.floor(image.height / factor);
  const pixels = new Uint32Array(width * height), count = factor * factor;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      let pixel = 0;
      for (let shift = 0; shift < 24; shift += 8) {
        let sum = 0;
        for (let dy = 0; dy < factor; ++dy)
          for (let dx = 0; dx < factor; ++dx)
            sum += (image.pixels[(y * factor + dy) * image.width + x * factor + dx] >> shift) & 0xff;
        pixel |= Math.floor((sum + count / 2) / count) << shift;
      }
      pixels[y * width + x] = pixel;
    }
  }
  return { width, height, pixels };
}

// How two pictures of one size differ: the largest difference of a channel
// and how many pixels differ by more than tolerance in some channel.
export function difference(a, b, tolerance) {
  if (a.width !== b.width || a.height !== b.height)
    return { sizes: `${a.width}x${a.height} against ${b.width}x${b.height}`, largest: 255, beyond: a.pixels.length };
  let largest = 0, beyond = 0, first = null;
  for (let i = 0; i < a.pixels.length; ++i) {
    let worst = 0;
    for (let shift = 0; shift < 24; shift += 8)
      worst = Math.max(worst, Math.abs(((a.pixels[i] >> shift) & 0xff) - ((b.pixels[i] >> shift) & 0xff)));
    largest = Math.max(largest, worst);
    if (worst > tolerance && beyond++ === 0)
      first = `(${i % a.width}, ${Math.floor(i / a.width)})`;
  }
  return { largest, beyond, first };
}

// --- one test -------------------------------------------------------------

// Runs body(context) and exits with its outcome: 0, 1 with the failure's
// message, or the skip status when there is no web player to test.
// context.engine is the web player's folder; context.temp(label) makes a
// folder removed after a passing run (kept, and named, after a failing
// one); context.browser(profile, flags) and context.serve(folder, routes)
// are closed at the end whatever happens.
export async function webTest(body) {
  const closing = [], folders = [];
  const context = {
    engine: null,
    temp(label) {
      const folder = tempDir(label);
      folders.push(folder);
      return folder;
    },
    async browser(profile, flags = []) {
      const browser = await Browser.launch(profile || context.temp('profile'), flags);
      closing.push(() => browser.close());
      return browser;
    },
    async serve(folder, routes) {
      const server = await serve(folder, routes);
      closing.push(() => server.close());
      return server;
    },
  };
  let status = 0;
  try {
    context.engine = requireWebEngine();
    await body(context);
  } catch (error) {
    console.error(error instanceof TestFailure ? `FAILED: ${error.message}` : error.stack);
    status = 1;
  }
  for (const close of closing.reverse())
    await close().catch(() => {});
  for (const folder of folders) {
    if (status === 0)
      fs.rmSync(folder, { recursive: true, force: true });
    else
      console.error(`kept ${folder}`);
  }
  console.log(status === 0 ? '1 passed, 0 failed' : '0 passed, 1 failed');
  process.exit(status);
}

export function check(condition, message) {
  if (!condition)
    fail(message);
}

// Every file below folder in the page's file system, by path.
export async function listFiles(page, folder) {
  return page.evaluate(`(() => {
    const found = [];
    const walk = (at) => {
      for (const name of Module.FS.readdir(at)) {
        if (name === '.' || name === '..')
          continue;
        const path = at + '/' + name;
        if (Module.FS.isDir(Module.FS.stat(path).mode))
          walk(path);
        else
          found.push(path);
      }
    };
    try { walk(${JSON.stringify(folder)}); } catch (error) {}
    return found;
  })()`);
}

// The player's files in the browser's store (IndexedDB, as any page of the
// site sees it) whose paths end with suffix, as text by path.
export async function storedFiles(page, suffix) {
  return page.evaluate(`new Promise((resolve, reject) => {
    const opening = indexedDB.open('/user');
    opening.onerror = () => reject(String(opening.error));
    opening.onsuccess = () => {
      const db = opening.result, found = {};
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        return resolve(found);
      }
      const reading = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
      reading.onsuccess = () => {
        const cursor = reading.result;
        if (!cursor) {
          db.close();
          return resolve(found);
        }
        if (cursor.key.endsWith(${JSON.stringify(suffix)}) && cursor.value.contents)
          found[cursor.key] = new TextDecoder().decode(cursor.value.contents);
        cursor.continue();
      };
    };
  })`, true);
}

// Waits until the engine's writes of player files have reached IndexedDB.
export async function settled(page) {
  await page.waitFor(() => true);
  for (let tries = 0; tries < 240; ++tries) {
    if (await page.evaluate('!(window.Module && Module.glintSyncing > 0)'))
      return;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  fail('the player files did not reach the browser storage within a minute');
}
