// The browser's store keeps every page's saves: two games of one site
// played at once in two tabs each keep their files (a page writes only
// what it changed, never its folder whole); a second tab of a game is told
// that the game is open elsewhere and plays once the first is closed; a
// tab closed right after a save has handed the save to the browser. Each
// game writes a marker file into its player's folder when it starts.
import fs from 'node:fs';
import path from 'node:path';
import { check, shipWeb, storedFiles, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

function makeGame(folder, name) {
  const game = new GameFolder(folder);
  game.common(`BuildScreenW=160\r\nBuildScreenH=120\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n` +
    `BuildGameName=${name}\r\n`, 'data/_interface/loading\r\ndata/startup\r\n');
  game.image('data/startup/bg.png', 'rgb(60,60,120)');
  game.scene('startup', '{"elements": {"bg": {"I": ["bg.png"], "D": [160, 120], "Z": 10}}}',
    `init {\n  set_str %path ##OPTIONS_PATH "/marker.cfg"\n  write_cfg %path "who" "${name}"\n}\n`);
  return folder;
}

const markers = (page) => storedFiles(page, '/marker.cfg');
const holds = (stored, name) => Object.values(stored).some((text) => text.includes(`who=${name}`));

async function open(browser, url) {
  const page = await browser.newPage();
  await page.open(url, null);
  await page.waitFor((state) => state.phase === 'ready', { what: 'loading' });
  return page;
}

async function play(page, name) {
  await page.evaluate("document.getElementById('start').click()");
  await page.waitFor(async () => holds(await markers(page), name), { what: `${name}'s marker in the store` });
}

// What the page shows as its error, once it shows one.
async function errorShown(page) {
  for (let tries = 0; tries < 120; ++tries) {
    const shown = await page.evaluate(`glintState.error && {text: glintState.error,
      again: !document.getElementById('again').hidden, engine: !!document.querySelector('script[src="glint.js"]')}`);
    if (shown)
      return shown;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  return page.failWith('the page shows no error');
}

await webTest(async (context) => {
  const site = context.temp('store');
  for (const name of ['Alpha', 'Beta'])
    shipWeb(makeGame(path.join(site, 'games', name), name), path.join(site, name.toLowerCase()), context.engine);
  fs.rmSync(path.join(site, 'games'), { recursive: true });
  const server = await context.serve(site);
  const alphaUrl = `${server.url}alpha/`, betaUrl = `${server.url}beta/`;
  let browser = await context.browser();

  // Both tabs read the store before either game saves.
  const alpha = await open(browser, alphaUrl), beta = await open(browser, betaUrl);
  await play(alpha, 'Alpha');
  await play(beta, 'Beta');
  const both = await markers(beta);
  check(holds(both, 'Alpha') && holds(both, 'Beta'),
    `after both games saved the store holds ${JSON.stringify(both)}`);

  // A second tab of Alpha while the first plays.
  const second = await browser.newPage();
  await second.open(alphaUrl, null);
  const refused = await errorShown(second);
  check(/already open in another tab/.test(refused.text) && refused.again && !refused.engine,
    `a second tab of the game shows ${JSON.stringify(refused)}`);
  await alpha.close();
  const reloaded = second.nextEvent('Page.loadEventFired');
  await second.evaluate("document.getElementById('again').click()");
  await reloaded;
  await second.waitFor((state) => state.phase === 'ready', { what: 'the second tab once the first closed' });
  await second.close();
  await beta.close();

  // A tab stopped and closed in the very task that saved: the debugger
  // halts the page at the end of that task, before anything else runs. A
  // new browser profile, whose store holds nothing yet.
  browser = await context.browser();
  const closing = await open(browser, betaUrl);
  await closing.send('Debugger.enable');
  await closing.evaluate(`(() => {
    const rename = Module.FS.rename;
    Module.FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (to.endsWith('/marker.cfg'))
        queueMicrotask(() => { debugger; });
      return result;
    };
  })()`);
  const paused = closing.nextEvent('Debugger.paused');
  await closing.evaluate("document.getElementById('start').click()");
  await paused;
  await closing.close();
  const after = await open(browser, betaUrl);
  check(holds(await markers(after), 'Beta'), 'the save made right before the tab closed is not in the store');
});
