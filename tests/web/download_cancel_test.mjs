// A download still waiting when its run ends (here by `restart`; every load
// and new game ends a run the same way) is cancelled and its request
// aborted, as the desktop's is: the server sees the request go, and the
// fresh run's own download gets its own answer, not the old one's. The
// game writes the text its second run received into the player's folder
// and quits.
import path from 'node:path';
import { check, listFiles, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

function makeGame(folder, server) {
  const game = new GameFolder(folder);
  game.common('BuildScreenW=160\r\nBuildScreenH=120\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n',
    'data/_interface/loading\r\ndata/startup\r\n');
  game.image('data/startup/bg.png', 'rgb(90,90,90)');
  // PARAM0 outlives the restart: the first run asks for the slow answer
  // and restarts while it waits, the second asks for another.
  game.scene('startup', '{"elements": {"bg": {"I": ["bg.png"], "D": [160, 120], "Z": 10}}}',
    'fun arrived %v %text {\n  set_str %path ##OPTIONS_PATH "/received.cfg"\n' +
    '  write_cfg %path "text" %text\n  quit\n}\n' +
    'init {\n  if ##PARAM0 = 0 {\n    set ##PARAM0 1\n' +
    `    url_get "${server}old" &arrived ? 1\n    after 0.5 {\n      restart\n    }\n  }\n` +
    `  else {\n    url_get "${server}new" &arrived ? 2\n  }\n}\n`);
  return folder;
}

// Answers after delayMs, unless the page gave the request up first.
function answerLater(text, delayMs, seen) {
  return (req, res) => {
    seen.asked = true;
    const timer = setTimeout(() => {
      seen.answered = true;
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
      res.end(text);
    }, delayMs);
    req.on('close', () => {
      if (!seen.answered)
        seen.aborted = true;
      clearTimeout(timer);
    });
  };
}

await webTest(async (context) => {
  const folder = context.temp('cancel');
  const old = {}, fresh = {};
  const answers = await context.serve(context.temp('answers'), {
    '/old': answerLater('old', 3000, old),
    '/new': answerLater('new', 5000, fresh),
  });
  const out = shipWeb(makeGame(path.join(folder, 'game'), answers.url), path.join(folder, 'web'), context.engine);
  const server = await context.serve(out);
  const page = await (await context.browser()).newPage();
  await page.open(server.url, { args: ['/game'], autostart: true });
  const state = await page.waitForExit({ timeoutMs: 120000 });
  check(state.exitCode === 0, `the run ended with status ${state.exitCode}`);
  check(old.asked && old.aborted, `the first run's request was ${old.aborted ? '' : 'not '}aborted when it ended`);
  const received = (await listFiles(page, '/user')).find((file) => file.endsWith('/received.cfg'));
  const text = received ? (await page.readFile(received)).toString() : '(nothing)';
  check(/text=new/.test(text), `the second run's download received ${JSON.stringify(text)}`);
});
