// Saves the browser will not keep: with the site's storage blocked (the
// browser set to keep no site data) and with its quota full, the game
// plays on and the player is told, on the page, that progress is not kept
// here, and the game hears that its save was refused as it would of a full
// disk ("SaveResult" -2, "Profile_version" none). The game names a
// profile, saves it half a second in, and logs what it heard into its
// player's folder.
import path from 'node:path';
import { blockingProfile, check, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

function makeGame(folder) {
  const game = new GameFolder(folder);
  game.common('BuildScreenW=160\r\nBuildScreenH=120\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n' +
    'BuildSupportIngameSaves=1\r\n', 'data/_interface/loading\r\ndata/startup\r\n');
  game.file('data/_interface/game.script',
    'on !init {\n  set #Profile_names[1] Anna\n  set #Profile_index 1\n}\n' +
    'on !saved {\n  flog "result.txt" #SaveResult #Profile_version\n}\n');
  game.image('data/startup/bg.png', 'rgb(60,120,60)');
  game.scene('startup', '{"elements": {"bg": {"I": ["bg.png"], "D": [160, 120], "Z": 10}}}',
    'init {\n  set #Is_serializable 1\n  after 0.5 {\n    save_new_profile\n  }\n}\n');
  return folder;
}

async function noticeShown(page) {
  return page.evaluate(`(() => {
    const notice = document.getElementById('notice');
    return {shown: !!notice && !notice.hidden, text: notice ? notice.textContent.trim() : ''};
  })()`);
}

// What the game heard of its save, once it heard it.
async function heard(page) {
  return page.evaluate(`(() => {
    if (!window.Module || !Module.FS || !Module.FS.analyzePath('/user').exists)
      return null;
    const walk = (at) => Module.FS.readdir(at).filter((name) => name !== '.' && name !== '..').flatMap((name) => {
      const path = at + '/' + name;
      return Module.FS.isDir(Module.FS.stat(path).mode) ? walk(path) : [path];
    });
    const file = walk('/user').find((path) => path.endsWith('/result.txt'));
    return file ? Module.FS.readFile(file, {encoding: 'utf8'}) : null;
  })()`);
}

// The game plays on, hears that its save was refused, and the notice tells.
async function playsAndTells(page, what) {
  await page.waitFor(async () => (await heard(page)) !== null, { what: `${what}: the save's outcome` });
  const result = await heard(page);
  check(result === '-2 ?\n', `${what}: the game heard "${result}" of its save, not a refusal`);
  const notice = await noticeShown(page);
  check(notice.shown && /does not keep this game's progress/.test(notice.text),
    `${what}: the notice ${notice.shown ? `says "${notice.text}"` : 'is hidden'}`);
  const state = await page.state();
  check(state.phase === 'running' && !state.error, `${what}: the game is ${state.phase} (${state.error})`);
}

await webTest(async (context) => {
  const folder = context.temp('storage');
  const out = shipWeb(makeGame(path.join(folder, 'game')), path.join(folder, 'web'), context.engine);
  const server = await context.serve(out);

  let page = await (await context.browser(blockingProfile(context.temp('blocked')))).newPage();
  await page.open(server.url, { args: ['/game'], autostart: true });
  await playsAndTells(page, 'storage blocked');

  // The quota is made tiny before the game writes anything.
  page = await (await context.browser()).newPage();
  await page.open(server.url, null);
  await page.waitFor((state) => state.phase === 'ready', { what: 'loading' });
  await page.send('Storage.overrideQuotaForOrigin', { origin: server.url.replace(/\/$/, ''), quotaSize: 1 });
  await page.evaluate("document.getElementById('start').click()");
  await playsAndTells(page, 'storage full');
});
