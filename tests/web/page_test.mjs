// The page itself, as a player meets it: a plain message where the browser
// lacks WebAssembly or WebGL; the archive's progress with and without a
// Content-Length; an archive cut short by the network, which no length
// betrays, refused with a "Try again" that then plays; the title and icon
// of the game; the click that starts it; the canvas filling the window as
// it changes.
import fs from 'node:fs';
import path from 'node:path';
import { check, cutFile, shipWeb, sourceDir, streamedFile, webTest } from './harness.mjs';

// Chromium has no switch that takes WebAssembly away: the page's global
// goes before the page runs.
const kMissing = [
  { lacks: 'WebAssembly', flags: [], prelude: 'delete window.WebAssembly;' },
  { lacks: 'WebGL', flags: ['--disable-3d-apis'], prelude: '' },
];

async function expectMessage(context, url, { lacks, flags, prelude }) {
  const page = await (await context.browser(null, flags)).newPage();
  await page.open(url, null, prelude);
  const shown = await page.evaluate(`({error: glintState.error, text: document.getElementById('status').textContent,
    cover: !document.getElementById('cover').hidden, engine: !!document.querySelector('script[src="glint.js"]')})`);
  check(shown.cover && shown.text.includes(`needs ${lacks}`) && shown.error,
    `without ${lacks} the page says "${shown.text}"`);
  check(!shown.engine, `without ${lacks} the page still loads the engine`);
}

// Half the archive, then the connection closes, which no length betrays.
// Whole once mended.
function cutPak(file, mended) {
  const half = cutFile(file), whole = streamedFile(file, false);
  return (req, res) => (mended.now ? whole : half)(req, res);
}

async function cutShort(context, out) {
  const mended = { now: false };
  const server = await context.serve(out, { '/data.pak': cutPak(path.join(out, 'data.pak'), mended) });
  const page = await (await context.browser()).newPage();
  await page.open(server.url, null);
  let shown = null;
  for (let tries = 0; tries < 240 && !(shown && shown.error); ++tries) {
    shown = await page.evaluate(`({error: glintState.error, phase: glintState.phase,
      again: !!document.getElementById('again') && !document.getElementById('again').hidden,
      start: !document.getElementById('start').hidden})`);
    check(!shown.start && shown.phase !== 'ready', 'half an archive is offered to play');
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  check(shown.error && /incomplete/.test(shown.error) && shown.again,
    `half an archive shows ${JSON.stringify(shown)}`);
  mended.now = true;
  const reloaded = page.nextEvent('Page.loadEventFired');
  await page.evaluate("document.getElementById('again').click()");
  await reloaded;
  await page.waitFor((state) => state.phase === 'ready', { what: 'loading again' });
}

async function playerStart(context, out, withLength) {
  const pak = path.join(out, 'data.pak');
  const server = await context.serve(out, { '/data.pak': streamedFile(pak, withLength) });
  const page = await (await context.browser()).newPage();
  await page.open(server.url, null);
  const ready = await page.waitFor((state) => state.phase === 'ready', { what: 'loading' });
  check(ready.firstFrameMs === null, 'the game started before the click');
  const seen = await page.evaluate(`({download: glintState.download, title: document.title,
    icon: document.querySelector('link[rel=icon]').getAttribute('href'),
    button: !document.getElementById('start').hidden})`);
  // The page knows the archive's size, length or not.
  const size = fs.statSync(pak).size;
  check(seen.download.received === size && seen.download.total === size,
    `the progress ended at ${JSON.stringify(seen.download)} for ${size} bytes ${withLength ? 'with' : 'without'} a length`);
  check(seen.title === "Glint: The Keeper's Lighthouse Collector's Edition", `the page's title is "${seen.title}"`);
  check(seen.icon === 'icon.png' && fs.existsSync(path.join(out, 'icon.png')), `the icon is "${seen.icon}"`);
  check(seen.button, 'no button to start');

  for (const type of ['mousePressed', 'mouseReleased'])
    await page.send('Input.dispatchMouseEvent', { type, x: 300, y: 200, button: 'left', clickCount: 1 });
  await page.waitFor((state) => state.firstFrameMs !== null, { what: 'the first frame after the click' });
  // The engine's drawing buffer takes the size the page gives the canvas
  // (a buffer of another shape would be shown stretched).
  const canvas = await page.evaluate(`(() => { const c = document.getElementById('canvas');
    return {width: c.clientWidth, height: c.clientHeight, pixelWidth: c.width, pixelHeight: c.height}; })()`);
  check(canvas.pixelWidth === canvas.width && canvas.pixelHeight === canvas.height,
    `a ${canvas.width}x${canvas.height} canvas draws ${canvas.pixelWidth}x${canvas.pixelHeight} pixels, shown stretched`);
  await page.waitFor(() => true);
}

await webTest(async (context) => {
  const out = shipWeb(path.join(sourceDir, 'games/demo'), path.join(context.temp('page'), 'web'), context.engine);
  const server = await context.serve(out);
  for (const missing of kMissing)
    await expectMessage(context, server.url, missing);
  for (const withLength of [true, false])
    await playerStart(context, out, withLength);
  await cutShort(context, out);
});
