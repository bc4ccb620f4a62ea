// A game shipped for the web plays as its author built it, on a phone as
// anywhere: a touch build when its configuration or its override file
// says BuildForTouchPlatform, a mouse build otherwise. Its one scene
// writes what it was built as into a file of the player's folder: the
// global "TOUCH" is 1 in a touch build and exists in no other.
import path from 'node:path';
import { check, emulatePhone, listFiles, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

const kChoices = [
  { name: 'the configuration', config: 'BuildForTouchPlatform=1\r\n', override: null, built: 'touch 1' },
  { name: 'the override file', config: '', override: 'BuildForTouchPlatform=1\r\n', built: 'touch 1' },
  { name: 'the override file back to the mouse', config: 'BuildForTouchPlatform=1\r\n',
    override: 'BuildForTouchPlatform=0\r\n', built: 'touch ?' },
  { name: 'nothing said', config: '', override: null, built: 'touch ?' },
];

function makeGame(folder, { config, override }) {
  const game = new GameFolder(folder);
  game.common('BuildScreenW=160\r\nBuildScreenH=120\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n' + config,
    'data/_interface/loading\r\ndata/startup\r\n');
  game.scene('startup', '{}', 'init {\n  flog "built.txt" "touch" ##TOUCH\n}\n');
  if (override !== null)
    game.file('data_override/game.cfg', override);
  return folder;
}

await webTest(async (context) => {
  for (const choice of kChoices) {
    const folder = context.temp('touch-build');
    const out = shipWeb(makeGame(path.join(folder, 'game'), choice), path.join(folder, 'web'), context.engine);
    const server = await context.serve(out);
    const page = await (await context.browser()).newPage();
    await emulatePhone(page, { width: 390, height: 844, ratio: 3 });
    await page.open(server.url, { args: ['/game'], autostart: true });
    let file = null;
    await page.waitFor(async () => {
      file = (await listFiles(page, '/user')).find((found) => found.endsWith('/built.txt'));
      return file;
    }, { what: 'the game to say what it was built as', timeoutMs: 120000 });
    const built = (await page.readFile(file)).toString().trim();
    check(built === choice.built, `with ${choice.name} the game was built as "${built}", not "${choice.built}"`);
    await page.browser.close();
  }
});
