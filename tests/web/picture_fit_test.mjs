// The picture fills the canvas the page gives it, as the game's aspect
// option says (stretch, bars or crop), whatever the size of the screen,
// and follows every change of the canvas: full screen and back, a resized
// window, a phone turned. A 4:3 game whose picture is green with a white
// square in its top-left corner is played as a player plays it (no
// driving), in a window of 1024 x 681 CSS pixels (chromium's
// --window-size less its frame) with screens smaller and larger than
// that; each screenshot of the page shows where the picture and the square
// landed.
import path from 'node:path';
import { check, decodePng, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

const kGame = { width: 160, height: 120 };
const kSquare = 16; // game units, in the top-left corner

function makeGame(folder) {
  const game = new GameFolder(folder);
  // Full screen is the option's default: the page asks for it at the start.
  game.common(`BuildScreenW=${kGame.width}\r\nBuildScreenH=${kGame.height}\r\nBuildSupportMScene=1\r\n` +
    'BuildForLUMO=1\r\nBuildDefaultAspectRatio=1\r\n', 'data/_interface/loading\r\ndata/startup\r\n');
  game.image('data/startup/bg.png', 'rgb(0,200,0)');
  game.image('data/startup/square.png', 'white');
  const half = kSquare / 2;
  game.scene('startup',
    `{"elements": {"bg": {"I": ["bg.png"], "D": [${kGame.width}, ${kGame.height}], "Z": 10}, ` +
    `"square": {"I": ["square.png"], "D": [${kSquare}, ${kSquare}], "X": ${half - kGame.width / 2}, ` +
    `"Y": ${half - kGame.height / 2}, "Z": 1}}}`, '');
  return folder;
}

// The bounding box of the pixels that pass test, or null.
function box(image, test) {
  let left = Infinity, top = Infinity, right = -1, bottom = -1;
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      if (!test(image.pixels[y * image.width + x]))
        continue;
      left = Math.min(left, x);
      top = Math.min(top, y);
      right = Math.max(right, x + 1);
      bottom = Math.max(bottom, y + 1);
    }
  }
  return right < 0 ? null : { left, top, right, bottom };
}

const isWhite = (pixel) => (pixel >> 16) > 200 && ((pixel >> 8) & 0xff) > 200 && (pixel & 0xff) > 200;
const isPicture = (pixel) => ((pixel >> 8) & 0xff) > 100;

// Where the picture and its square belong in a canvas of width x height
// CSS pixels at the page's top-left, for each mode.
function expected(mode, width, height) {
  const fit = Math.min(width / kGame.width, height / kGame.height);
  const fill = Math.max(width / kGame.width, height / kGame.height);
  const scaleX = mode === 0 ? width / kGame.width : mode === 1 ? fit : fill;
  const scaleY = mode === 0 ? height / kGame.height : scaleX;
  const left = (width - kGame.width * scaleX) / 2, top = (height - kGame.height * scaleY) / 2;
  const clip = (rect) => ({
    left: Math.max(0, rect.left), top: Math.max(0, rect.top),
    right: Math.min(width, rect.right), bottom: Math.min(height, rect.bottom),
  });
  return {
    picture: clip({ left, top, right: width - left, bottom: height - top }),
    square: clip({ left, top, right: left + kSquare * scaleX, bottom: top + kSquare * scaleY }),
  };
}

const near = (a, b) => ['left', 'top', 'right', 'bottom'].every((side) => Math.abs(a[side] - b[side]) <= 2);
const shown = (rect) => rect ? `${rect.left},${rect.top} to ${rect.right},${rect.bottom}` : 'nothing';

// Waits until a screenshot shows the picture where it belongs in the
// canvas as the page sizes it now.
async function expectPicture(page, mode, what) {
  const size = await page.evaluate(`(() => { const c = document.getElementById('canvas');
    return {width: c.clientWidth, height: c.clientHeight}; })()`);
  const want = expected(mode, size.width, size.height);
  let seen = null;
  for (let tries = 0; tries < 40; ++tries) {
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    const image = decodePng(Buffer.from(data, 'base64'));
    seen = { picture: box(image, isPicture), square: box(image, isWhite) };
    if (seen.picture && seen.square && near(seen.picture, want.picture) && near(seen.square, want.square))
      return;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  await page.failWith(`${what}: in a ${size.width}x${size.height} canvas the picture shows at ` +
    `${shown(seen.picture)} (not ${shown(want.picture)}), its square at ${shown(seen.square)} ` +
    `(not ${shown(want.square)})`);
}

async function emulate(page, metrics) {
  await page.send('Emulation.setDeviceMetricsOverride',
    { width: 0, height: 0, deviceScaleFactor: 1, mobile: false, ...metrics });
}

// The game's option from its override file; full screen left at its
// default, which the page can only grant after a click.
async function start(context, url, mode, screen) {
  const page = await (await context.browser()).newPage();
  await emulate(page, { screenWidth: screen.width, screenHeight: screen.height });
  await page.open(url, {
    args: ['/game'], autostart: true,
    files: { '/game/data_override/game.cfg': Buffer.from(`BuildDefaultAspectRatio=${mode}\r\n`).toString('base64') },
  });
  await page.waitFor((state) => state.firstFrameMs !== null, { what: 'the first frame' });
  return page;
}

const kScreens = [{ width: 800, height: 600 }, { width: 1920, height: 1080 }];
const kModes = [{ name: 'stretch', mode: 0 }, { name: 'bars', mode: 1 }, { name: 'crop', mode: 2 }];

await webTest(async (context) => {
  const folder = context.temp('aspect');
  const out = shipWeb(makeGame(path.join(folder, 'game')), path.join(folder, 'web'), context.engine);
  const server = await context.serve(out);

  for (const screen of kScreens) {
    for (const { name, mode } of kModes) {
      const page = await start(context, server.url, mode, screen);
      await expectPicture(page, mode, `${name} on a ${screen.width}x${screen.height} screen before any click`);
      await page.browser.close();
    }
  }

  // Bars, through full screen and out, a resize and a phone's turns.
  const page = await start(context, server.url, 1, kScreens[1]);
  for (const type of ['mousePressed', 'mouseReleased'])
    await page.send('Input.dispatchMouseEvent', { type, x: 500, y: 300, button: 'left', clickCount: 1 });
  await page.waitFor(() => page.evaluate('!!document.fullscreenElement'), { what: 'full screen after a click' });
  await expectPicture(page, 1, 'in full screen');
  await page.evaluate('document.exitFullscreen()', true);
  await expectPicture(page, 1, 'after full screen');
  await emulate(page, { width: 900, height: 500, screenWidth: 1920, screenHeight: 1080 });
  await expectPicture(page, 1, 'in a window resized to 900x500');
  const portrait = { type: 'portraitPrimary', angle: 0 }, landscape = { type: 'landscapePrimary', angle: 90 };
  await emulate(page, { width: 400, height: 700, mobile: true, screenWidth: 400, screenHeight: 700,
    screenOrientation: portrait });
  await expectPicture(page, 1, 'on an upright phone');
  await emulate(page, { width: 700, height: 400, mobile: true, screenWidth: 700, screenHeight: 400,
    screenOrientation: landscape });
  await expectPicture(page, 1, 'on the phone turned');
  const buffer = await page.evaluate(`(() => { const c = document.getElementById('canvas');
    return {width: c.clientWidth, height: c.clientHeight, pixelWidth: c.width, pixelHeight: c.height}; })()`);
  check(buffer.pixelWidth === buffer.width && buffer.pixelHeight === buffer.height,
    `a ${buffer.width}x${buffer.height} canvas draws ${buffer.pixelWidth}x${buffer.pixelHeight} pixels`);
});
