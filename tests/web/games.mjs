// Small games written by the browser tests into a temporary folder, as the
// desktop tests write theirs (tests/game/game_folder.h): configuration,
// scenes and scripts as text, pictures by ImageMagick, tones by sox, clips
// by ffmpeg.
import fs from 'node:fs';
import path from 'node:path';
import { fail, run } from './harness.mjs';

export class GameFolder {
  constructor(folder) {
    this.folder = folder;
  }

  file(name, text) {
    const file = path.join(this.folder, name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text);
    return file;
  }

  // "data/PATH/_NAME.scene" and "data/PATH/NAME.script".
  scene(where, json, script) {
    const name = path.basename(where);
    this.file(`data/${where}/_${name}.scene`, json);
    this.file(`data/${where}/${name}.script`, script);
  }

  // What every game needs besides its scenes.
  common(config, sceneList) {
    this.file('data/game.cfg', config);
    this.file('data/scenes.cfg', sceneList);
    this.file('data/_interface/loading/_loading.scene', '{}');
    this.file('data/_interface/game.script', '');
    this.file('data/_interface/_scripts/common_all.script', '');
    this.file('data/_interface/_scripts/common_all_post.script', '');
  }

  made(command, args) {
    const result = run(command, args);
    if (result.status !== 0)
      fail(`${command} ${args.join(' ')}: ${result.err}`);
  }

  // A 4 x 4 picture of one colour.
  image(name, colour) {
    this.made('convert', ['-size', '4x4', `xc:${colour}`, this.file(name, '')]);
  }

  // A sine of hz at volume (of full scale) for seconds.
  tone(name, { rate = 22050, channels = 1, seconds = 1, hz, volume = 0.5 }) {
    this.made('sox', ['-n', '-r', String(rate), '-c', String(channels), this.file(name, ''), 'synth',
      String(seconds), 'sine', String(hz), 'vol', String(volume)]);
  }

  // An Ogg Theora clip of solid colours, one second each; a small square
  // in the corner changes every frame so that the encoder keeps them all.
  clip(name, colours, width, height, fps) {
    const inputs = colours.map((colour, i) => `color=${colour}:s=${width}x${height}:r=${fps}:d=1[c${i}];`).join('');
    const graph = inputs + colours.map((_, i) => `[c${i}]`).join('') + `concat=n=${colours.length},` +
      "format=yuv444p,geq=lum='if(lt(X,4)*lt(Y,4),mod(N*37,200)+20,lum(X,Y))':cb='cb(X,Y)':cr='cr(X,Y)'," +
      'format=yuv420p';
    this.made('ffmpeg', ['-v', 'error', '-y', '-filter_complex', graph, '-c:v', 'libtheora', '-q:v', '9',
      this.file(name, '')]);
  }
}
