// The mix the page hands to the browser, captured by the engine
// (GLINT_SOUND_CAPTURE): a scene's music and ambient loop sound at the
// levels the desktop mixes them at (tests/sound/sound_play_test.cpp), the
// music's set by the game's override file.
import path from 'node:path';
import { check, shipWeb, webTest } from './harness.mjs';
import { GameFolder } from './games.mjs';

const gainOf = (millibels) => Math.pow(10, millibels / 2000);
// The volume table's attenuation for a level of 0 to 100.
const tableMb = (level) => Math.trunc(-100 * Math.log(level / 100) / Math.log(0.92));

// The amplitude of the sine of frequency hz in the signal (Goertzel).
function toneAmplitude(signal, hz, rate) {
  const w = 2 * Math.PI * hz / rate, coefficient = 2 * Math.cos(w);
  let s1 = 0, s2 = 0;
  for (const x of signal) {
    const s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return signal.length ? 2 * Math.sqrt(Math.max(power, 0)) / signal.length : 0;
}

function makeGame(folder) {
  const game = new GameFolder(folder);
  // The music's level comes from the override file, which the page
  // fetches by the list beside it: a page that lost it plays at 0.4.
  game.common('BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n' +
    'global_music_volume=0.4\r\n', 'data/_interface/loading\r\ndata/startup\r\n');
  game.file('data_override/game.cfg', 'global_music_volume=0.8\r\n');
  game.scene('startup', '{"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10}}}',
    'init {\n  set #ambient *amb_wind\n  music *m_theme\n}\n');
  game.image('data/startup/bg.png', 'rgb(120,40,40)');
  game.file('data/startup/_sounds/_sounds.cfg', 'm_theme=L\r\namb_wind=L\r\n');
  game.tone('data/startup/_sounds/m_theme.ogg', { rate: 44100, channels: 2, hz: 440 });
  game.tone('data/startup/_sounds/amb_wind.ogg', { rate: 22050, channels: 1, seconds: 0.5, hz: 300 });
  return folder;
}

await webTest(async (context) => {
  const folder = context.temp('sound');
  const out = shipWeb(makeGame(path.join(folder, 'game')), path.join(folder, 'web'), context.engine);
  const server = await context.serve(out);
  const page = await (await context.browser()).newPage();
  await page.open(server.url, { args: ['/game'], env: { GLINT_SOUND_CAPTURE: '/out/capture.raw' }, cwd: '/out',
    autostart: true });
  // Played in real time, as a player hears it: three seconds of mix (at
  // the highest rate a device has). The log that names the rate reaches
  // the page as the engine writes it only where the engine prints it as it
  // goes; otherwise the rate is the engine's own output rate.
  const kLongest = 48000 * 4 * 3;
  await page.waitFor(async () => (await page.evaluate(
    "(() => { try { return Module.FS.stat('/out/capture.raw').size; } catch (e) { return 0; } })()")) >= kLongest,
  { timeoutMs: 120000, what: 'three seconds of captured sound' });
  const said = (await page.log()).map((line) => /Sound: capture at (\d+) Hz/.exec(line)).find(Boolean);
  const rate = said ? Number(said[1]) : 44100;
  const raw = await page.readFile('/out/capture.raw');
  const frames = Math.floor(raw.length / 4);
  // The loudest tenth of a second of the last second of each tone, on the
  // left channel.
  const level = (hz) => {
    const window = Math.round(rate / 10);
    let loudest = 0;
    for (let at = frames - rate; at + window <= frames; at += window) {
      const left = [];
      for (let frame = at; frame < at + window; ++frame)
        left.push(raw.readInt16LE(4 * frame));
      loudest = Math.max(loudest, toneAmplitude(left, hz, rate));
    }
    return loudest;
  };
  // Music: option 0.7 times the configuration's 0.8 is level 56; the
  // ambient loop at its option, level 70.
  const expected = { 440: 0.5 * 32767 * gainOf(tableMb(56)), 300: 0.5 * 32767 * gainOf(tableMb(70)) };
  for (const [hz, want] of Object.entries(expected)) {
    const heard = level(Number(hz));
    console.log(`${hz} Hz at ${rate} Hz: ${heard.toFixed(0)}, expected ${want.toFixed(0)}`);
    check(Math.abs(heard - want) <= want * 0.05, `the ${hz} Hz tone is at ${heard.toFixed(0)}, not ${want.toFixed(0)}`);
  }
});
