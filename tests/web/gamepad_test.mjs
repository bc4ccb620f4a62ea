// The page answers a gamepad. Headless chromium has no gamepad of its own
// to offer, so the page is given one before it loads: the browser's
// navigator.getGamepads answers with a pad of the "standard" layout whose
// buttons the test presses, changing its timestamp as a browser does. The
// game's room has a button on the left and a lamp on the right: A focuses
// the button, the D-pad's right steps to the lamp, A clicks it; the lamp
// writes what it heard into a file of the player's folder, and each hears
// the pointer come. The room takes no input while it fades in: A is
// pressed until the room hears it.
import path from 'node:path';
import { check, listFiles, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

// The standard layout's buttons (w3c.github.io/gamepad, "Remapping").
const kA = 0, kRight = 15;

const kFakePad = `(() => {
  const button = (down) => ({pressed: down, touched: down, value: down ? 1 : 0});
  const pad = {id: 'test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    timestamp: 1, axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => button(false))};
  navigator.getGamepads = () => [pad, null, null, null];
  window.glintTestPad = (index, down) => {
    pad.buttons[index] = button(down);
    pad.timestamp += 1;
  };
})();`;

function makeGame(folder) {
  const game = new GameFolder(folder);
  game.common('BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n' +
    'BuildTexturesExt=png\r\n', 'data/_interface/loading\r\ndata/startup\r\n');
  game.scene('startup',
    JSON.stringify({ elements: {
      bg: { I: ['bg.png'], D: [320, 240], Z: 20 },
      button: { I: ['thing.png'], D: [40, 40], X: -100, Z: 5 },
      lamp: { I: ['thing.png'], D: [40, 40], X: 100, Z: 5 } } }),
    'action press_button hand $button ? {\n  do {\n    flog "heard.txt" button\n  }\n' +
    '  fun .on_hover_begin {\n    flog "heard.txt" over_button\n  }\n}\n' +
    'action light hand $lamp ? {\n  do {\n    flog "heard.txt" lamp\n  }\n' +
    '  fun .on_hover_begin {\n    flog "heard.txt" over_lamp\n  }\n}\n' +
    'init {\n  enable @press_button\n  enable @light\n  flog "ready.txt" ready\n}\n');
  game.image('data/startup/bg.png', 'rgb(30,70,40)');
  game.image('data/startup/thing.png', 'rgb(150,150,160)');
  return folder;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function press(page, button) {
  await page.evaluate(`glintTestPad(${button}, true)`);
  await pause(200);
  await page.evaluate(`glintTestPad(${button}, false)`);
  await pause(300);
}

async function playerFile(page, name) {
  const file = (await listFiles(page, '/user')).find((found) => found.endsWith('/' + name));
  return file ? (await page.readFile(file)).toString().trim().split(/\r?\n/) : null;
}

await webTest(async (context) => {
  const folder = context.temp('gamepad');
  const out = shipWeb(makeGame(path.join(folder, 'game')), path.join(folder, 'web'), context.engine);
  const server = await context.serve(out);
  const page = await (await context.browser()).newPage();
  await page.open(server.url, { args: ['/game'], autostart: true }, kFakePad);
  await page.waitFor(async () => await playerFile(page, 'ready.txt'),
    { what: 'the room to come up', timeoutMs: 120000 });
  const plugged = await page.waitFor(async () => (await page.log()).some((line) => /Gamepads: .* plugged in/.test(line)),
    { what: 'the pad to be plugged in', timeoutMs: 30000 });
  check(plugged, 'the player found no pad');
  for (let tries = 0; tries < 20 && !(await playerFile(page, 'heard.txt')); ++tries)
    await press(page, kA);
  await press(page, kRight);
  await press(page, kA);
  let heard = null;
  await page.waitFor(async () => (heard = await playerFile(page, 'heard.txt')) && heard.includes('lamp'),
    { what: 'the lamp to hear the pad', timeoutMs: 30000 });
  const expected = ['over_button', 'over_lamp', 'lamp'];
  check(JSON.stringify(heard) === JSON.stringify(expected),
    `the game heard ${JSON.stringify(heard)}, not ${JSON.stringify(expected)}`);
});
