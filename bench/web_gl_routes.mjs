// The web player's GL routes side by side (docs/platform.md, "The web
// target"): node bench/web_gl_routes.mjs RUNS LABEL=FOLDER..., each FOLDER
// holding one build's glint.js and glint.wasm, with GLINT_TOOL naming a
// desktop glint-tool. For each build: its gzipped download, the time to the
// sample game's first frame and the main-thread time of a frame of the
// 2,000-sprite scene (bench/web_scene.mjs). Every run takes the builds in
// turn, so that a machine busy for a while weighs on each alike.
import fs from 'node:fs';
import path from 'node:path';
import { fail, serve, shipWeb, sourceDir, tempDir } from '../tests/web/harness.mjs';
import { gzipped, median, spriteGame, webFirstFrame, webFrameMs } from './web_scene.mjs';

const [runsText, ...builds] = process.argv.slice(2);
const runs = Number(runsText);
if (!runs || !builds.length || builds.some((build) => !build.includes('=')))
  fail('usage: node bench/web_gl_routes.mjs RUNS LABEL=FOLDER...');
const work = tempDir('gl-routes');
const sprites = spriteGame(path.join(work, 'sprites'));
const demo = path.join(sourceDir, 'games/demo');

const routes = [];
for (const build of builds) {
  const [label, folder] = build.split('=');
  const engine = path.resolve(folder);
  const ship = (game, name) => shipWeb(game, path.join(work, `${label}-${name}`), engine);
  routes.push({
    label, engine, firstFrames: [], frames: [],
    demoSite: await serve(ship(demo, 'demo')), spriteSite: await serve(ship(sprites, 'sprites')),
  });
}
for (let run = 0; run < runs; ++run) {
  for (const route of routes) {
    route.firstFrames.push(await webFirstFrame(route.demoSite.url, work));
    route.frames.push(await webFrameMs(route.spriteSite.url, work));
    console.log(`${route.label} run ${run + 1}: first frame ${route.firstFrames.at(-1).toFixed(0)} ms, ` +
      `2,000 sprites ${route.frames.at(-1).toFixed(3)} ms a frame`);
  }
}

const list = (values, digits) => values.map((value) => value.toFixed(digits)).join(' ');
for (const route of routes) {
  await route.demoSite.close();
  await route.spriteSite.close();
  const wasm = gzipped(route.engine, 'glint.wasm'), js = gzipped(route.engine, 'glint.js');
  console.log(`${route.label}: download ${wasm} + ${js} = ${wasm + js} bytes gzipped (glint.wasm + glint.js); ` +
    `first frame ${median(route.firstFrames).toFixed(0)} ms (${list(route.firstFrames, 0)}); ` +
    `2,000 sprites ${median(route.frames).toFixed(3)} ms a frame (${list(route.frames, 3)}); medians of ${runs} runs`);
}
fs.rmSync(work, { recursive: true, force: true });
