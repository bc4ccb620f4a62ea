// Read-aloud in the page: a game run with --read-aloud whose scene says two
// texts in two languages. The browser's synthesis is replaced by one that
// records what it is asked, or taken away; either way the page's live
// region carries each text for a screen reader, and without synthesis the
// log says so once. The page itself is there for assistive technology: the
// canvas is named after the game, the loading bar is a progress bar with
// its value, the input has a name, and a noscript message is in place.
import path from 'node:path';
import { check, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

const kRecorder = `window.spokenTexts = [];
  Object.defineProperty(window, 'speechSynthesis', {configurable: true, value: {
    cancel() { spokenTexts.push('cancel'); },
    speak(utterance) { spokenTexts.push(utterance.text + '/' + utterance.lang); },
  }});`;

const kChoices = [
  { name: 'with synthesis', prelude: kRecorder,
    spoken: ['cancel', 'Bonjour/fr', 'cancel', 'Guten Tag/de'], told: 0 },
  { name: 'without synthesis', prelude: 'delete Window.prototype.speechSynthesis; delete window.speechSynthesis;',
    spoken: null, told: 1 },
];

function makeGame(folder) {
  const game = new GameFolder(folder);
  game.common('BuildScreenW=160\r\nBuildScreenH=120\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n' +
              'BuildTitleName=Lighthouse\r\n', 'data/_interface/loading\r\ndata/startup\r\n');
  game.scene('startup', '{}', 'init {\n  text_to_speech "Bonjour" fr\n  text_to_speech "Guten Tag" de\n}\n');
  return folder;
}

await webTest(async (context) => {
  const folder = context.temp('speech');
  const out = shipWeb(makeGame(path.join(folder, 'game')), path.join(folder, 'web'), context.engine);
  const server = await context.serve(out);
  for (const choice of kChoices) {
    const page = await (await context.browser()).newPage();
    await page.open(server.url, { args: ['/game', '--read-aloud'], autostart: true }, choice.prelude);
    await page.waitFor(async () => (await page.evaluate("document.getElementById('spoken').textContent")) === 'Guten Tag',
      { what: `the live region ${choice.name}`, timeoutMs: 120000 });
    const seen = await page.evaluate(`({spoken: window.spokenTexts || null,
      live: document.getElementById('spoken').getAttribute('aria-live'),
      told: glintState.log.filter((line) => /Speech: this browser offers no speech synthesis/.test(line)).length})`);
    check(JSON.stringify(seen.spoken) === JSON.stringify(choice.spoken),
      `${choice.name} the synthesis heard ${JSON.stringify(seen.spoken)}`);
    check(seen.live === 'polite', `the live region is "${seen.live}"`);
    check(seen.told === choice.told, `${choice.name} the log tells of no synthesis ${seen.told} times`);

    const page11y = await page.evaluate(`(() => {
      const canvas = document.getElementById('canvas'), bar = document.getElementById('bar');
      return {role: canvas.getAttribute('role'), name: canvas.getAttribute('aria-label'), title: document.title,
        bar: bar.getAttribute('role'), now: bar.getAttribute('aria-valuenow'), max: bar.getAttribute('aria-valuemax'),
        entry: document.getElementById('entry').getAttribute('aria-label'),
        noscript: (document.querySelector('noscript') || {}).textContent || ''};
    })()`);
    check(page11y.role === 'application' && page11y.name && page11y.name === page11y.title,
      `the canvas is ${JSON.stringify(page11y)}`);
    check(page11y.bar === 'progressbar' && page11y.now === '100.0' && page11y.max === '100',
      `the loading bar ended as ${JSON.stringify(page11y)}`);
    check(page11y.entry === 'Text for the game', `the input is named "${page11y.entry}"`);
    check(/needs JavaScript/.test(page11y.noscript), `the noscript message is "${page11y.noscript}"`);
    await page.browser.close();
  }
});
