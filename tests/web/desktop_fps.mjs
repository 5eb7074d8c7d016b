// The desktop build's side of the browser's frames-per-second figure: the same script
// (browser_figures.script) on the same level, offscreen at 1280 x 720, its two marks timed as
// they reach stdout (the game flushes each print), as the browser driver times them on the
// console.
//
//   node tests/web/desktop_fps.mjs build/default/shiftbot [more options]
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

const [binary, ...extra] = process.argv.slice(2);
if (!binary) {
  console.error('usage: node desktop_fps.mjs PATH/TO/shiftbot [options]');
  process.exit(2);
}
const script = join(dirname(fileURLToPath(import.meta.url)), 'browser_figures.script');
const game = spawn(binary, ['--offscreen', '--window-size', '1280x720', '--level', '0', '--script', script, ...extra],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const marks = [];
createInterface({ input: game.stdout }).on('line', (line) => {
  if (line.startsWith('{"GlobalScripts::CurrMissionIndex"')) marks.push(performance.now());
});
game.on('exit', (code) => {
  if (code !== 0 || marks.length < 2) {
    console.error(`the game exited with ${code} after ${marks.length} marks`);
    process.exit(1);
  }
  console.log(JSON.stringify({ framesPerSecond: 300 / ((marks[1] - marks[0]) / 1000) }));
});
