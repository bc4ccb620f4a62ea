// The page speaks the game's language: the sample game shipped with German
// chosen in data/language.txt says everything in German, from its first
// text to the end of the game (loading, with the sizes as German writes
// numbers; the button that starts it; a second tab; a browser without
// WebAssembly; an archive cut short; a browser that keeps no saves), and
// its html element names the language. The sample game has no override
// files, and the page never asks for their list.
import fs from 'node:fs';
import path from 'node:path';
import { blockingProfile, check, cutFile, shipWeb, sourceDir, streamedFile, webTest } from './harness.mjs';

const kAgain = 'Erneut versuchen';

// Every text of the status line in turn, watched from before the page's
// script runs.
const kWatchStatus = `window.statusSeen = [];
new MutationObserver(() => {
  const status = document.getElementById('status');
  if (status && status.textContent !== window.statusSeen[window.statusSeen.length - 1])
    window.statusSeen.push(status.textContent);
}).observe(document, {subtree: true, childList: true, characterData: true});`;

function germanDemo(folder) {
  fs.cpSync(path.join(sourceDir, 'games/demo'), folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'data/language.txt'), 'Language=de\n');
  return folder;
}

// The page's error and the text of its button, once it shows them.
async function errorShown(page, what) {
  for (let tries = 0; tries < 240; ++tries) {
    const shown = await page.evaluate(`window.glintState && glintState.error && {text: glintState.error,
      again: document.getElementById('again').hidden ? null : document.getElementById('again').textContent}`);
    if (shown)
      return shown;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  return page.failWith(`${what}: the page shows no error`);
}

async function expectError(page, what, pattern) {
  const shown = await errorShown(page, what);
  check(pattern.test(shown.text) && shown.again === kAgain, `${what}: the page shows ${JSON.stringify(shown)}`);
}

// Loading and playing to the end, with a second tab refused meanwhile.
async function plays(context, out, server) {
  const browser = await context.browser();
  const page = await browser.newPage();
  await page.open(server.url, { args: ['/game', '--headless', '--frames', '10'] }, kWatchStatus);
  await page.waitFor((state) => state.phase === 'ready', { what: 'loading' });
  const seen = await page.evaluate(`({lang: document.documentElement.lang, statuses: window.statusSeen,
    start: document.getElementById('start').textContent,
    close: document.getElementById('notice-close').getAttribute('aria-label')})`);
  check(seen.lang === 'de', `the page's language is "${seen.lang}"`);
  check(seen.statuses[0] === 'Wird geladen …' &&
    seen.statuses.some((text) => /^Wird geladen … \d+,\d MB von \d+,\d MB$/.test(text)),
    `the status line said ${JSON.stringify(seen.statuses)}`);
  check(seen.start === 'Zum Spielen klicken' && seen.close === 'Schließen',
    `the buttons say "${seen.start}" and "${seen.close}"`);

  const second = await browser.newPage();
  await second.open(server.url, null);
  await expectError(second, 'a second tab', /^Dieses Spiel ist schon in einem anderen Tab oder Fenster offen\./);
  await second.close();

  await page.evaluate("document.getElementById('start').click()");
  await page.waitForExit();
  const ended = await page.evaluate("document.getElementById('status').textContent");
  check(ended === 'Das Spiel ist zu Ende. Lade die Seite neu, um noch einmal zu spielen.',
    `at the end the page says "${ended}"`);
}

async function withoutWebAssembly(context, server) {
  const page = await (await context.browser()).newPage();
  await page.open(server.url, null, 'delete window.WebAssembly;');
  await expectError(page, 'without WebAssembly',
    /^Dieses Spiel braucht WebAssembly, das dieser Browser nicht bietet oder abgeschaltet hat\.$/);
}

async function cutShort(context, out) {
  const server = await context.serve(out, { '/data.pak': cutFile(path.join(out, 'data.pak')) });
  const page = await (await context.browser()).newPage();
  await page.open(server.url, null);
  await expectError(page, 'half an archive',
    /^Das Spiel konnte nicht geladen werden: data\.pak kam unvollständig an \(\d+ von \d+ Bytes\)$/);
}

async function keepsNoSaves(context, server) {
  const page = await (await context.browser(blockingProfile(context.temp('blocked')))).newPage();
  await page.open(server.url, null);
  await page.waitFor((state) => state.phase === 'ready', { what: 'loading without storage' });
  const notice = await page.evaluate("document.getElementById('notice').hidden ? null : " +
    "document.getElementById('notice-text').textContent");
  check(notice === 'Dieser Browser behält den Spielstand nicht: Gespeicherte Spiele enden, wenn die Seite ' +
    'geschlossen wird.', `without storage the notice says ${JSON.stringify(notice)}`);
}

await webTest(async (context) => {
  const folder = context.temp('language');
  const out = shipWeb(germanDemo(path.join(folder, 'game')), path.join(folder, 'web'), context.engine);
  const asked = [];
  const server = await context.serve(out, {
    '/data.pak': streamedFile(path.join(out, 'data.pak'), true),
    '/files.json': (req, res) => {
      asked.push(req.url);
      res.writeHead(404);
      res.end();
    },
  });
  await plays(context, out, server);
  await withoutWebAssembly(context, server);
  await cutShort(context, out);
  await keepsNoSaves(context, server);
  check(asked.length === 0, `a game without override files was asked for files.json ${asked.length} times`);
});
