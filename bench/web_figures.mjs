// The measurements of bench/web-figures: node bench/web_figures.mjs
// SCENE_DRAW_BENCH RUNS, with GLINT_TOOL and GLINT_PLAYER naming a release
// build's tool and player.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  Browser, fail, playerPath, requireWebEngine, serve, shipWeb, sourceDir, tempDir,
} from '../tests/web/harness.mjs';
import { median, spriteGame } from './web_scene.mjs';

const [sceneDrawBench, runsText] = process.argv.slice(2);
const runs = Number(runsText) || 5;
const engine = requireWebEngine();
const work = tempDir('figures');
// Every run's folders go inside work, removed at the end.
const inWork = (label) => fs.mkdtempSync(path.join(work, `${label}-`));

// --- what a player downloads before the game ------------------------------

function gzipped(file) {
  return zlib.gzipSync(fs.readFileSync(path.join(engine, file)), { level: 9 }).length;
}

// --- start to the first frame ---------------------------------------------

// The page loaded with a fresh browser profile (nothing cached, the
// WebAssembly compiled anew), straight into the game: milliseconds from
// the page's start to the engine's first presented frame.
async function webFirstFrame(url) {
  const browser = await Browser.launch(inWork('profile'));
  try {
    const page = await browser.newPage();
    await page.open(url, { args: ['/game'], autostart: true });
    const state = await page.waitFor((now) => now.firstFrameMs !== null, { what: 'the first frame' });
    return state.firstFrameMs;
  } finally {
    await browser.close();
  }
}

// The desktop player started on the same game, headless (no window to
// wait for), its first frame shot: milliseconds from the start of the
// process to the shot's file.
function desktopFirstFrame(game) {
  const folder = inWork('desktop');
  const shot = path.join(folder, 'first.png');
  return new Promise((resolve) => {
    const started = performance.now();
    let seen = 0;
    const watcher = fs.watch(folder, () => {
      if (!seen && fs.existsSync(shot))
        seen = performance.now() - started;
    });
    const child = spawn(playerPath(), [game, '--headless', '--frames', '1', '--shot', `1:${shot}`], {
      env: { ...process.env, XDG_DATA_HOME: path.join(folder, 'home') }, stdio: 'ignore',
    });
    child.on('exit', (status) => {
      watcher.close();
      if (status !== 0)
        fail(`the desktop player ended with status ${status}`);
      resolve(seen || performance.now() - started);
    });
  });
}

// --- a frame of 2,000 sprites ----------------------------------------------

// A frame of the browser's main loop in the page (the engine's whole
// frame: the game's update and the drawing), until WebGL has drawn it
// (gl.finish()), as the desktop figure waits for glFinish, and the time
// from one frame to the next, which adds the browser's showing of the
// frame: the medians of the last 300 of 400 frames (the scene shows from
// the tenth or so).
async function webFrameMs(url) {
  const browser = await Browser.launch(inWork('profile'));
  try {
    const page = await browser.newPage();
    await page.open(url, { args: ['/game'], autostart: true, frameTimes: true });
    await page.waitFor(async () => (await page.evaluate('glintState.frameMs.length')) > 400,
      { what: '400 frames', timeoutMs: 600000 });
    return {
      frame: median(await page.evaluate('glintState.frameMs.slice(-300)')),
      gap: median(await page.evaluate('glintState.frameGapMs.slice(-300)')),
    };
  } finally {
    await browser.close();
  }
}

// bench_scene_draw's own figure: the median of its 31 rounds.
function desktopFrameMs() {
  const ran = spawnSync(sceneDrawBench, [], { encoding: 'utf8', env: { ...process.env, BENCH_NO_TEXT: '1' } });
  const figure = /scene draw ([\d.]+) ms CPU per frame/.exec(ran.stdout);
  if (!figure)
    fail(`${sceneDrawBench} said:\n${ran.stdout}${ran.stderr}`);
  return Number(figure[1]);
}

// --- the run --------------------------------------------------------------

const demo = path.join(sourceDir, 'games/demo');
const wasm = gzipped('glint.wasm'), js = gzipped('glint.js');
console.log(`size: glint.wasm ${(wasm / 1048576).toFixed(2)} MB + glint.js ${(js / 1048576).toFixed(2)} MB gzipped ` +
  `= ${((wasm + js) / 1048576).toFixed(2)} MB; goal: at most 1.5 MB`);

const demoSite = await serve(shipWeb(demo, path.join(work, 'demo'), engine));
const web = [], desktop = [];
for (let run = 0; run < runs; ++run) {
  web.push(await webFirstFrame(demoSite.url));
  desktop.push(await desktopFirstFrame(demo));
}
await demoSite.close();
console.log(`first frame: page ${median(web).toFixed(0)} ms from its start, desktop ${median(desktop).toFixed(0)} ms ` +
  `from its start, ratio ${(median(web) / median(desktop)).toFixed(2)}, medians of ${runs} runs; goal: at most 3`);

const spriteSite = await serve(shipWeb(spriteGame(path.join(work, 'sprites')), path.join(work, 'sprites-web'), engine));
const webFrames = [];
for (let run = 0; run < runs; ++run)
  webFrames.push(await webFrameMs(spriteSite.url));
await spriteSite.close();
const desktopFrame = desktopFrameMs();
const webFrame = median(webFrames.map((figures) => figures.frame));
console.log(`2,000 sprites: page ${webFrame.toFixed(3)} ms a frame, one frame every ` +
  `${median(webFrames.map((figures) => figures.gap)).toFixed(1)} ms (medians of ${runs} runs); desktop ` +
  `${desktopFrame.toFixed(3)} ms CPU a frame (bench_scene_draw, no texts); ratio ${(webFrame / desktopFrame).toFixed(2)}`);
fs.rmSync(work, { recursive: true, force: true });
