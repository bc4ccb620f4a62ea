// The page on a phone (a touch screen at 3 device pixels to the CSS
// pixel): the browser's own gestures (a pinch, a swipe, a double tap)
// never zoom or move the page, while it loads or over the game, its texts
// cannot be selected and it opens no menu; "Click to play" answers a tap; the drawing
// buffer holds the canvas's size times the ratio, the ratio at most 3 and
// a side at most 4096 pixels; a game whose players start with bars shows
// whole in its own shape, upright and turned. The game is a green 4:3
// picture.
import fs from 'node:fs';
import path from 'node:path';
import { canvasSize, check, decodePng, emulatePhone, shipWeb, tap, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

const kGame = { width: 160, height: 120 };

function makeGame(folder) {
  const game = new GameFolder(folder);
  game.common(`BuildScreenW=${kGame.width}\r\nBuildScreenH=${kGame.height}\r\nBuildSupportMScene=1\r\n` +
    'BuildForLUMO=1\r\nBuildDefaultAspectRatio=1\r\n', 'data/_interface/loading\r\ndata/startup\r\n');
  game.image('data/startup/bg.png', 'rgb(0,200,0)');
  game.scene('startup', `{"elements": {"bg": {"I": ["bg.png"], "D": [${kGame.width}, ${kGame.height}]}}}`, '');
  return folder;
}

// The ratio the drawing buffer takes: the display's, within the caps.
const density = ({ width, height, ratio }) => Math.min(ratio, 3, 4096 / Math.max(width, height));

const kViews = [
  { name: 'an upright phone', width: 390, height: 844, ratio: 3 },
  { name: 'the phone turned', width: 844, height: 390, ratio: 3 },
  { name: 'a denser display', width: 360, height: 780, ratio: 4 },
  { name: 'a large screen', width: 1600, height: 1000, ratio: 3 },
];

// The bounding box of the green pixels of a screenshot, in CSS pixels.
async function pictureBox(page, view) {
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  const image = decodePng(Buffer.from(data, 'base64'));
  const scale = image.width / view.width;
  let left = Infinity, top = Infinity, right = -1, bottom = -1;
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      const pixel = image.pixels[y * image.width + x];
      if (((pixel >> 8) & 0xff) < 100)
        continue;
      left = Math.min(left, x);
      top = Math.min(top, y);
      right = Math.max(right, x + 1);
      bottom = Math.max(bottom, y + 1);
    }
  }
  return right < 0 ? null : { left: left / scale, top: top / scale, right: right / scale, bottom: bottom / scale };
}

function barsBox({ width, height }) {
  const fit = Math.min(width / kGame.width, height / kGame.height);
  const left = (width - kGame.width * fit) / 2, top = (height - kGame.height * fit) / 2;
  return { left, top, right: width - left, bottom: height - top };
}

const near = (a, b) => ['left', 'top', 'right', 'bottom'].every((side) => Math.abs(a[side] - b[side]) <= 2);
const shown = (box) => box ? ['left', 'top', 'right', 'bottom'].map((side) => box[side].toFixed(1)).join(',') : 'nothing';

// Waits until the canvas, its buffer and the picture in it have followed
// the view.
async function expectView(page, view) {
  const pixels = density(view);
  const want = { width: Math.trunc(view.width * pixels), height: Math.trunc(view.height * pixels) };
  const bars = barsBox(view);
  let canvas = null, box = null;
  for (let tries = 0; tries < 40; ++tries) {
    canvas = await canvasSize(page);
    box = canvas.pixelWidth === want.width && canvas.pixelHeight === want.height ? await pictureBox(page, view) : null;
    if (box && near(box, bars))
      return;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  await page.failWith(`on ${view.name} (${view.width}x${view.height} at ${view.ratio}) the ${canvas.width}x` +
    `${canvas.height} canvas draws ${canvas.pixelWidth}x${canvas.pixelHeight} pixels (not ${want.width}x` +
    `${want.height}), the picture at ${shown(box)} (not ${shown(bars)})`);
}

// Where the page is scrolled and zoomed to, and what it has selected.
async function expectUnmoved(page, what) {
  const seen = await page.evaluate(`({x: scrollX + visualViewport.offsetLeft, y: scrollY + visualViewport.offsetTop,
    scale: visualViewport.scale, selected: String(getSelection())})`);
  check(seen.x === 0 && seen.y === 0 && seen.scale === 1 && seen.selected === '',
    `after ${what} the page shows ${JSON.stringify(seen)}`);
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function touches(page, type, points) {
  await page.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((point, id) => ({ ...point, id })) });
}

// Fingers put down at from and moved in steps to to, then lifted.
async function slide(page, from, to) {
  await touches(page, 'touchStart', from);
  for (let step = 1; step <= 20; ++step) {
    await touches(page, 'touchMove', from.map((point, i) => ({
      x: point.x + (to[i].x - point.x) * step / 20, y: point.y + (to[i].y - point.y) * step / 20 })));
    await pause(16);
  }
  await touches(page, 'touchEnd', []);
  await pause(300);
}

// A pinch that spreads two fingers, a swipe, and a double tap about
// point: a browser would zoom in, scroll the zoomed page and zoom again.
async function expectNoGestures(page, { x, y }, where) {
  await slide(page, [{ x: x - 40, y }, { x: x + 40, y }], [{ x: x - 140, y }, { x: x + 140, y }]);
  await expectUnmoved(page, `a pinch ${where}`);
  await slide(page, [{ x, y: y + 100 }], [{ x: x - 50, y: y - 100 }]);
  await expectUnmoved(page, `a swipe ${where}`);
  for (let taps = 0; taps < 2; ++taps) {
    await touches(page, 'touchStart', [{ x, y }]);
    await touches(page, 'touchEnd', []);
    await pause(80);
  }
  await pause(500);
  await expectUnmoved(page, `a double tap ${where}`);
}

async function center(page, selector) {
  return page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()`);
}

// The archive once released: the page stays at its cover meanwhile.
function heldFile(file, released) {
  return (req, res) => released.then(() => {
    const bytes = fs.readFileSync(file);
    res.writeHead(200, { 'Content-Length': bytes.length });
    res.end(bytes);
  });
}

await webTest(async (context) => {
  const folder = context.temp('phone');
  const out = shipWeb(makeGame(path.join(folder, 'game')), path.join(folder, 'web'), context.engine);
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const server = await context.serve(out, { '/data.pak': heldFile(path.join(out, 'data.pak'), released) });
  const page = await (await context.browser()).newPage();
  await emulatePhone(page, kViews[0]);
  // A menu the page lets open is counted.
  await page.open(server.url, { args: ['/game'] },
    'window.menusOpened = 0; addEventListener("contextmenu", (e) => { if (!e.defaultPrevented) ++menusOpened; });');

  // While the archive loads: headless chromium neither selects nor opens a
  // menu on a long press, so a triple click selects what it would, and a
  // right click sends the event it would.
  const title = await center(page, '#title');
  for (let clicks = 1; clicks <= 3; ++clicks) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await page.send('Input.dispatchMouseEvent', { type, ...title, button: 'left', clickCount: clicks });
  }
  await expectUnmoved(page, 'the title clicked three times');
  for (const type of ['mousePressed', 'mouseReleased'])
    await page.send('Input.dispatchMouseEvent', { type, ...title, button: 'right', clickCount: 1 });
  check(await page.evaluate('menusOpened') === 0, 'a right click on the title opens the browser\'s menu');
  await expectNoGestures(page, { x: kViews[0].width / 2, y: kViews[0].height / 3 }, 'over the loading page');

  release();
  await page.waitFor((state) => state.phase === 'ready', { what: 'loading' });
  const start = await center(page, '#start');
  await tap(page, start.x, start.y);
  await page.waitFor((state) => state.firstFrameMs !== null, { what: 'the first frame after a tap', timeoutMs: 60000 });
  await expectNoGestures(page, { x: kViews[0].width / 2, y: kViews[0].height / 2 }, 'over the game');

  for (const view of kViews) {
    await emulatePhone(page, view);
    await expectView(page, view);
  }
});
