// The sample game on a turned phone (a touch screen at 3 device pixels to
// the CSS pixel), played by taps alone from "Click to play" to its first
// room: the players' page asks for text while its name field is open,
// which shows the page's input, focused for the phone's keyboard; what
// that keyboard types (text as an input method commits it, its Backspace
// and Return, keys without a code) names the new player. The room is
// reached when the game saves it as it comes in (the profile's previous
// file is then kept as Ada.profile.tmp).
import path from 'node:path';
import { canvasSize, check, emulatePhone, listFiles, shipWeb, sourceDir, tap, webTest } from './harness.mjs';

const kGame = { width: 1024, height: 768 };
const kPhone = { width: 844, height: 390, ratio: 3 };

// A tap at a point of the game, which shows whole in the canvas with bars.
async function tapGame(page, x, y) {
  const canvas = await canvasSize(page);
  const fit = Math.min(canvas.width / kGame.width, canvas.height / kGame.height);
  await tap(page, (canvas.width - kGame.width * fit) / 2 + x * fit, (canvas.height - kGame.height * fit) / 2 + y * fit);
}

// Taps the point every interval until done() holds.
async function tapUntil(page, x, y, done, what) {
  for (let tries = 0; tries < 120; ++tries) {
    if (await done())
      return;
    await tapGame(page, x, y);
    await page.waitFor(() => true);
    await new Promise((resolve) => setTimeout(resolve, 750));
  }
  await page.failWith(`tapping at ${x},${y} never brought ${what}`);
}

async function entry(page) {
  return page.evaluate(`(() => { const e = document.getElementById('entry');
    return {shown: !e.hidden, focused: document.activeElement === e, value: e.value}; })()`);
}

// A key of the phone's keyboard, which has no code.
async function phoneKey(page, key, keyCode) {
  for (const type of ['rawKeyDown', 'keyUp'])
    await page.send('Input.dispatchKeyEvent', { type, key, code: '', windowsVirtualKeyCode: keyCode });
}

async function playerFiles(page) {
  return (await listFiles(page, '/user')).map((file) => path.basename(file));
}

await webTest(async (context) => {
  const out = shipWeb(path.join(sourceDir, 'games/demo'), path.join(context.temp('phone-play'), 'web'),
    context.engine);
  const server = await context.serve(out);
  const page = await (await context.browser()).newPage();
  await emulatePhone(page, kPhone);
  await page.open(server.url, { args: ['/game'] });
  await page.waitFor((state) => state.phase === 'ready', { what: 'loading' });
  const start = await page.evaluate(`(() => { const r = document.getElementById('start').getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()`);
  await tap(page, start.x, start.y);
  await page.waitFor((state) => state.firstFrameMs !== null, { what: 'the first frame after a tap', timeoutMs: 60000 });

  // The splash screens, the end of loading, then at a first start the
  // players' page, where New opens the name field.
  await tapUntil(page, 302, 639, async () => (await entry(page)).shown, 'the name field');
  const asked = await entry(page);
  check(asked.focused, 'the input is not focused for the phone\'s keyboard');

  await page.send('Input.insertText', { text: 'Adx' });
  await phoneKey(page, 'Backspace', 8);
  await page.send('Input.insertText', { text: 'a' });
  await phoneKey(page, 'Enter', 13);
  await page.waitFor(async () => !(await entry(page)).shown, { what: 'the input to go with the name field' });
  await page.waitFor(async () => (await playerFiles(page)).includes('Ada.profile'), { what: 'the player Ada' });

  await tapGame(page, 722, 639); // Done
  await tapUntil(page, 512, 400, async () => (await playerFiles(page)).includes('Ada.profile.tmp'),
    'the first room (New game, then the intro skipped)');
});
