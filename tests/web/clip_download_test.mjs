// A movie with subtitles plays in the page, and a script's download from
// another server on 127.0.0.1 arrives: a small game whose markers the
// script shows when the subtitles' times reached its arrays and when the
// downloaded text came, as the desktop tests check them
// (tests/video/movie_play_test.cpp, tests/script/network/network_play_test.cpp).
import path from 'node:path';
import { check, decodePng, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

const kNews = 'The lamp is lit.';

function makeGame(folder, newsUrl) {
  const game = new GameFolder(folder);
  game.common('BuildScreenW=160\r\nBuildScreenH=120\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n',
    'data/_interface/loading\r\ndata/startup\r\n');
  game.image('data/startup/bg.png', 'rgb(128,128,128)');
  game.image('data/startup/mark.png', 'white');
  game.clip('data/startup/movie_colours.ogv', ['red', 'red', 'red'], 32, 32, 10);
  game.file('data/startup/movie_colours.srt',
    '1\r\n00:00:00,500 --> 00:00:01,250\r\nThe lamp is lit.\r\n\r\n' +
    '2\r\n00:00:02,000 --> 00:00:02,750\r\nThe lamp\r\ngoes out.\r\n');
  const marker = (name, x) => `"${name}": {"I": ["mark.png"], "D": [8, 8], "X": ${x}, "Y": -56, "Z": 1}`;
  game.scene('startup',
    `{"elements": {"bg": {"I": ["bg.png"], "D": [160, 120], "Z": 10}, ${marker('titles', -76)}, ` +
    `${marker('news', -60)}, "movie_colours": {"D": [32, 32], "Z": 5}}}`,
    `fun arrived %v %text {\n  if %text = "${kNews}" {\n    show $news\n  }\n}\n` +
    'init {\n  hide $titles\n  hide $news\n' +
    `  url_get "${newsUrl}" &arrived ? 1\n` +
    '  after 0.2 {\n' +
    '    if #Subtitles_sub_colours_time[1] = 0.5 and #Subtitles_sub_colours_duration[1] = 0.75 {\n' +
    '      show $titles\n    }\n  }\n}\n');
  return folder;
}

await webTest(async (context) => {
  const folder = context.temp('clip');
  // Another origin than the page's, as a game's server is: it must allow
  // the page to read its answers.
  const news = await context.serve(context.temp('news'), {
    '/news.txt': (req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
      res.end(kNews);
    },
  });
  const out = shipWeb(makeGame(path.join(folder, 'game'), `${news.url}news.txt`), path.join(folder, 'web'),
    context.engine);
  const server = await context.serve(out);
  const page = await (await context.browser()).newPage();
  // Two ticks a frame: the shot is 2.7 s into the three red seconds.
  await page.open(server.url, {
    args: ['/game', '--headless', '--frame-ms', '20', '--frames', '160', '--shot', '150:/out/playing.png'],
    cwd: '/out', autostart: true,
  });
  const state = await page.waitForExit({ timeoutMs: 300000 });
  check(state.exitCode === 0, `the run ended with status ${state.exitCode}`);
  const shot = await page.readFile('/out/playing.png');
  check(shot, 'the run took no shot');
  const image = decodePng(shot);
  const pixel = (x, y) => image.pixels[y * image.width + x];
  const hex = (value) => value.toString(16).padStart(6, '0');
  check(pixel(4, 4) === 0xffffff, `the subtitles did not reach the scene's arrays (marker ${hex(pixel(4, 4))})`);
  check(pixel(20, 4) === 0xffffff, `the download did not arrive (marker ${hex(pixel(20, 4))})`);
  const centre = pixel(80, 60), red = centre >> 16, green = (centre >> 8) & 0xff, blue = centre & 0xff;
  check(red > 200 && green < 60 && blue < 60, `the clip does not play: its centre is ${hex(centre)}`);
});
