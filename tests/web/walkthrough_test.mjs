// The sample game played in the page from its menu to the ending by its
// walkthrough, from a folder that glint-tool ship --web made, as
// tests/app/walkthrough_test.cpp plays it on the desktop; its shots,
// read from the page's file system, match the desktop's expected ones.
import fs from 'node:fs';
import path from 'node:path';
import {
  base64Files, check, decodePng, difference, shipWeb, shrink, sourceDir, webTest,
} from './harness.mjs';
import { kTolerance } from './tolerance.mjs';

const kShots = ['players', 'menu', 'intro', 'letter', 'drawer', 'key_flight', 'lamp_room', 'logbook', 'hint',
  'cellar', 'workroom', 'finds', 'lantern', 'carried', 'lit', 'ending', 'menu_again'];

await webTest(async (context) => {
  const out = shipWeb(path.join(sourceDir, 'games/demo'), path.join(context.temp('walkthrough'), 'web'),
    context.engine);
  const server = await context.serve(out);
  const page = await (await context.browser()).newPage();
  const walkthrough = fs.readFileSync(path.join(sourceDir, 'games/demo/walkthrough.txt'));
  await page.open(server.url, {
    args: ['/game', '--headless', '--frames', '6600', '--input', '/out/walkthrough.txt'],
    files: base64Files({ '/out/walkthrough.txt': walkthrough }), cwd: '/out', autostart: true,
  });
  const started = Date.now();
  const state = await page.waitForExit({ timeoutMs: 1500000 });
  console.log(`played in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  if (state.exitCode !== 0)
    await page.failWith(`the run ended with status ${state.exitCode}`);
  const wrong = [];
  for (const shot of kShots) {
    const png = await page.readFile(`/out/${shot}.png`);
    check(png, `the walkthrough took no shot ${shot}.png`);
    const expected = decodePng(fs.readFileSync(path.join(sourceDir, 'tests/app/expected/walkthrough', `${shot}.png`)));
    const found = difference(shrink(decodePng(png), 4), expected, kTolerance);
    console.log(`${shot}: largest difference ${found.largest}, ${found.beyond} pixels beyond ${kTolerance}`);
    if (found.sizes || found.beyond)
      wrong.push(`${shot}.png: ${found.sizes || `${found.beyond} pixels differ by more than ${kTolerance}, first at ${found.first}`}`);
  }
  check(!wrong.length, `shots unlike the desktop's:\n${wrong.join('\n')}`);
});
