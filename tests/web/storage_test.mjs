// Saves the browser will not keep: with the site's storage blocked (the
// browser set to keep no site data) and with its quota full, the game
// plays on and the player is told, on the page, that progress is not kept
// here. The game writes a marker file into its player's folder when it
// starts.
import fs from 'node:fs';
import path from 'node:path';
import { check, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

function makeGame(folder) {
  const game = new GameFolder(folder);
  game.common('BuildScreenW=160\r\nBuildScreenH=120\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n',
    'data/_interface/loading\r\ndata/startup\r\n');
  game.image('data/startup/bg.png', 'rgb(60,120,60)');
  game.scene('startup', '{"elements": {"bg": {"I": ["bg.png"], "D": [160, 120], "Z": 10}}}',
    'init {\n  set_str %path ##OPTIONS_PATH "/marker.cfg"\n  write_cfg %path "who" "me"\n}\n');
  return folder;
}

// A browser profile whose settings block every site's data, as a player
// can set it.
function blockingProfile(folder) {
  fs.mkdirSync(path.join(folder, 'Default'), { recursive: true });
  fs.writeFileSync(path.join(folder, 'Default', 'Preferences'),
    JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  return folder;
}

async function noticeShown(page) {
  return page.evaluate(`(() => {
    const notice = document.getElementById('notice');
    return {shown: !!notice && !notice.hidden, text: notice ? notice.textContent.trim() : ''};
  })()`);
}

// The game starts, writes its marker and plays on; the notice tells.
async function playsAndTells(page, what) {
  await page.waitFor(() => page.evaluate(`(() => {
    try { return Module.FS.readdir('/user').length > 2; } catch (error) { return false; }
  })()`), { what: `${what}: the game's first write` });
  await page.waitFor(async () => (await noticeShown(page)).shown, { what: `${what}: the notice`, timeoutMs: 30000 });
  const notice = await noticeShown(page);
  check(/does not keep this game's progress/.test(notice.text), `${what}: the notice says "${notice.text}"`);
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
