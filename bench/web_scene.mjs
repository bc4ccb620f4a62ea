// What bench/web_figures.mjs and bench/web_gl_routes.mjs measure in a page:
// the web player's download, its time to the first frame and its frame
// time of a 2,000-sprite scene. Each browser gets a fresh profile inside
// `work`.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { Browser } from '../tests/web/harness.mjs';
import { GameFolder } from '../tests/web/games.mjs';

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b), middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// --- what a player downloads before the game ------------------------------

export function gzipped(engine, file) {
  return zlib.gzipSync(fs.readFileSync(path.join(engine, file)), { level: 9 }).length;
}

// --- start to the first frame ---------------------------------------------

// The page loaded with a fresh browser profile (nothing cached, the
// WebAssembly compiled anew), straight into the game: milliseconds from
// the page's start to the engine's first presented frame.
export async function webFirstFrame(url, work) {
  const browser = await Browser.launch(fs.mkdtempSync(path.join(work, 'profile-')));
  try {
    const page = await browser.newPage();
    await page.open(url, { args: ['/game'], autostart: true });
    const state = await page.waitFor((now) => now.firstFrameMs !== null, { what: 'the first frame' });
    return state.firstFrameMs;
  } finally {
    await browser.close();
  }
}

// --- a frame of 2,000 sprites ----------------------------------------------

// The scene bench/scene_draw.cpp draws, as a game: 2,000 elements of 64
// different 64 x 64 pictures at pseudo-random places on a 1024 x 768
// screen, without texts.
export function spriteGame(folder) {
  const game = new GameFolder(folder);
  game.common('BuildScreenW=1024\r\nBuildScreenH=768\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n',
    'data/_interface/loading\r\ndata/startup\r\n');
  for (let i = 0; i < 64; ++i) {
    const colour = `rgb(${(i * 53) % 256},${(i * 97) % 256},${(i * 151) % 256})`;
    game.made('convert', ['-size', '64x64', `xc:${colour}`, '-fill', 'white', '-draw', `circle 32,32 32,${8 + i % 24}`,
      game.file(`data/startup/s${i}.png`, '')]);
  }
  let state = 12345;
  const next = (range) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return (state >>> 8) % range;
  };
  const elements = [];
  for (let i = 0; i < 2000; ++i) {
    elements.push(`"e${i}": {"I": ["s${next(64)}.png"], "D": [64, 64], "X": ${next(1024 - 64) - 480}, ` +
      `"Y": ${next(768 - 64) - 352}, "Z": ${10 + next(1000)}}`);
  }
  game.scene('startup', `{"elements": {${elements.join(', ')}}}`, '');
  return folder;
}

// The page's main thread per frame of the browser's main loop (the
// engine's whole frame: the game's update, the drawing and the WebGL
// calls), the median of 300 frames once the scene shows.
export async function webFrameMs(url, work) {
  const browser = await Browser.launch(fs.mkdtempSync(path.join(work, 'profile-')));
  try {
    const page = await browser.newPage();
    await page.open(url, { args: ['/game'], autostart: true, frameTimes: true });
    await page.waitFor(async () => (await page.evaluate('glintState.frameMs.length')) > 900,
      { what: '900 frames', timeoutMs: 300000 });
    return median(await page.evaluate('glintState.frameMs.slice(-300)'));
  } finally {
    await browser.close();
  }
}
