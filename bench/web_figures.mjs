// The measurements of bench/web-figures: node bench/web_figures.mjs
// SCENE_DRAW_BENCH RUNS, with GLINT_TOOL and GLINT_PLAYER naming a release
// build's tool and player.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  fail, playerPath, requireWebEngine, serve, shipWeb, sourceDir, tempDir,
} from '../tests/web/harness.mjs';
import { gzipped, median, spriteGame, webFirstFrame, webFrameMs } from './web_scene.mjs';

const [sceneDrawBench, runsText] = process.argv.slice(2);
const runs = Number(runsText) || 5;
const engine = requireWebEngine();
const work = tempDir('figures');
// Every run's folders go inside work, removed at the end.
const inWork = (label) => fs.mkdtempSync(path.join(work, `${label}-`));

// --- the desktop player on the same games ---------------------------------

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

function desktopFrameMs() {
  const ran = spawnSync(sceneDrawBench, ['11'], { encoding: 'utf8', env: { ...process.env, BENCH_NO_TEXT: '1' } });
  const figure = /scene draw ([\d.]+) ms CPU per frame/.exec(ran.stdout);
  if (!figure)
    fail(`${sceneDrawBench} said:\n${ran.stdout}${ran.stderr}`);
  return Number(figure[1]);
}

// --- the run --------------------------------------------------------------

const demo = path.join(sourceDir, 'games/demo');
const wasm = gzipped(engine, 'glint.wasm'), js = gzipped(engine, 'glint.js');
console.log(`size: glint.wasm ${(wasm / 1048576).toFixed(2)} MB + glint.js ${(js / 1048576).toFixed(2)} MB gzipped ` +
  `= ${((wasm + js) / 1048576).toFixed(2)} MB; goal: at most 1.5 MB`);

const demoSite = await serve(shipWeb(demo, path.join(work, 'demo'), engine));
const web = [], desktop = [];
for (let run = 0; run < runs; ++run) {
  web.push(await webFirstFrame(demoSite.url, work));
  desktop.push(await desktopFirstFrame(demo));
}
await demoSite.close();
console.log(`first frame: page ${median(web).toFixed(0)} ms from its start, desktop ${median(desktop).toFixed(0)} ms ` +
  `from its start, ratio ${(median(web) / median(desktop)).toFixed(2)}, medians of ${runs} runs; goal: at most 3`);

const spriteSite = await serve(shipWeb(spriteGame(path.join(work, 'sprites')), path.join(work, 'sprites-web'), engine));
const webFrames = [], desktopFrames = [];
for (let run = 0; run < runs; ++run) {
  webFrames.push(await webFrameMs(spriteSite.url, work));
  desktopFrames.push(desktopFrameMs());
}
await spriteSite.close();
console.log(`2,000 sprites: page ${median(webFrames).toFixed(3)} ms main-thread time per frame, desktop ` +
  `${median(desktopFrames).toFixed(3)} ms CPU per frame (bench_scene_draw, no texts), ratio ` +
  `${(median(webFrames) / median(desktopFrames)).toFixed(2)}, medians of ${runs} runs`);
fs.rmSync(work, { recursive: true, force: true });
