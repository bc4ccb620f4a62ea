// A saved game survives the page: a first visit plays the sample game from
// the menu (a new player, a new game) up the tower and ends there; the
// browser closes, and a second visit with the same browser profile finds
// the player's files in IndexedDB, clicks Continue and is back in the lamp
// room, as the desktop player is after the same two runs.
import fs from 'node:fs';
import path from 'node:path';
import {
  base64Files, check, decodePng, difference, listFiles, playerPath, run, settled, shipWeb, shrink, sourceDir,
  toolPath, webTest,
} from './harness.mjs';
import { kTolerance } from './tolerance.mjs';

const demo = path.join(sourceDir, 'games/demo');

// The walkthrough up to its shot in the lamp room, then the end of the run.
function toTheTower() {
  const lines = fs.readFileSync(path.join(demo, 'walkthrough.txt'), 'utf8').split('\n');
  const last = lines.findIndex((line) => line.endsWith(' shot lamp_room.png'));
  return lines.slice(0, last + 1).join('\n') + `\n${parseInt(lines[last], 10) + 20} quit\n`;
}

// The splash screens and the loading screen cut short, Continue on the
// menu, and a shot of where it leads.
const kContinue = '120 click 10 10\n330 click 10 10\n460 click 500 600\n600 click 512 324\n800 shot continued.png\n801 quit\n';

function playOnTheDesktop(folder) {
  const home = path.join(folder, 'home');
  for (const input of ['first.txt', 'second.txt']) {
    const ran = run(playerPath(), [demo, '--headless', '--frames', '4000', '--input', input],
      { cwd: folder, env: { ...process.env, XDG_DATA_HOME: home } });
    check(ran.status === 0, `the desktop player failed on ${input}:\n${ran.err}`);
  }
  return fs.readFileSync(path.join(folder, 'continued.png'));
}

async function playInThePage(context, url, profile, input) {
  const page = await (await context.browser(profile)).newPage();
  await page.open(url, {
    args: ['/game', '--headless', '--frames', '4000', '--input', '/out/input.txt'],
    files: base64Files({ '/out/input.txt': input }), cwd: '/out', autostart: true,
  });
  return page;
}

await webTest(async (context) => {
  const folder = context.temp('save');
  fs.writeFileSync(path.join(folder, 'first.txt'), toTheTower());
  fs.writeFileSync(path.join(folder, 'second.txt'), kContinue);
  const desktop = playOnTheDesktop(folder);
  const server = await context.serve(shipWeb(demo, path.join(folder, 'web'), context.engine));
  const profile = context.temp('profile');

  let page = await playInThePage(context, server.url, profile, toTheTower());
  let state = await page.waitForExit({ timeoutMs: 900000 });
  check(state.exitCode === 0, `the first visit ended with status ${state.exitCode}`);
  await settled(page);
  await page.browser.close();

  page = await playInThePage(context, server.url, profile, kContinue);
  await page.waitFor((now) => now.phase !== 'loading', { what: 'the second visit' });
  const kept = (await listFiles(page, '/user')).find((file) => file.endsWith('/Ada.profile'));
  check(kept, 'the second visit finds no Ada.profile in /user');
  fs.writeFileSync(path.join(folder, 'Ada.profile'), await page.readFile(kept));
  const dump = run(toolPath(), ['save', 'dump', path.join(folder, 'Ada.profile')]).out;
  check(dump.includes('"?room":"lamp_room"'), `the kept profile is not in the lamp room:\n${dump.slice(0, 2000)}`);

  state = await page.waitForExit({ timeoutMs: 900000 });
  check(state.exitCode === 0, `the second visit ended with status ${state.exitCode}`);
  const shot = await page.readFile('/out/continued.png');
  check(shot, 'the second visit took no shot');
  const found = difference(shrink(decodePng(shot), 4), shrink(decodePng(desktop), 4), kTolerance);
  console.log(`continued: largest difference ${found.largest}, ${found.beyond} pixels beyond ${kTolerance}`);
  check(!found.sizes && !found.beyond,
    `Continue did not lead where it does on the desktop: ${found.sizes || `${found.beyond} pixels differ, first at ${found.first}`}`);
});
