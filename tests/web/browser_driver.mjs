// Plays the web build in headless Chromium over the DevTools protocol: node 20 alone (built-in
// fetch, WebSocket with --experimental-websocket), no packages.
//
//   node --experimental-websocket browser_driver.mjs --site build/web --tests tests \
//        --out DIR [--chromium /usr/bin/chromium] [--mode test|screens|figures] [--loads N]
//
// --mode test (the default; CTest's web.browser): from the start screen into level 1 by finger
//   and keyboard, the level won, a second tab beside it that must play without saving, then
//   the page opened again on the same browser profile, which must find the progress kept.
// --mode screens: pictures for the README (the phone game: main menu, a level with its touch
//   controls, flight) into --out.
// --mode figures: the first frame after the page began to load (over --loads pages) and the
//   frames per second of level 1 at 1280 x 720, into --out/figures.json. Nothing checks them.
//
// The game runs an automation script given in the page address, which checks the game; the
// script says, by what it prints, where it needs the player:
//   {"<object>.screenCenter": [x, y]}        a finger taps there (a stick: dragged and held)
//   {"GlobalScripts::CurrLevelIndex": n}     Enter, which presses the focused button
//   {"GlobalScripts::CurrMissionIndex": n}   a mark: the next picture (screens) or a time (figures)
// Each page ends with "shiftbot exit status N" on the console; the driver then waits until the
// saves it made have been copied to the browser's storage ("shiftbot: progress saved").
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync, statSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, normalize, extname, resolve } from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []));
const site = resolve(args.site ?? 'build/web');
const testsDir = resolve(args.tests ?? 'tests');
const out = resolve(args.out ?? join(site, 'browser-test'));
const chromiumPath = args.chromium ?? '/usr/bin/chromium';
const mode = args.mode ?? 'test';
if (!['test', 'screens', 'figures'].includes(mode)) {
  console.error('unknown --mode ' + mode);
  process.exit(2);
}
mkdirSync(out, { recursive: true });

const t0 = Date.now();
const log = (...m) => console.log(`[driver ${((Date.now() - t0) / 1000).toFixed(1)}s]`, ...m);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function fail(message) {
  log('FAIL: ' + message);
  cleanup();
  process.exit(1);
}

// --- A static server for the page and the scripts ---------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.script': 'text/plain', '.next': 'text/plain' };
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const [root, rel] = path.startsWith('/tests/') ? [testsDir, path.slice(7)] : [site, path.slice(1)];
  const file = normalize(join(root, rel));
  if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;

// --- Chromium ---------------------------------------------------------------------------
const profile = mkdtempSync(join(tmpdir(), 'shiftbot-chromium-'));
// No autoplay exemption: the page itself must start the sound on the first input.
const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=1280,720', '--no-first-run',
  '--no-default-browser-check', '--mute-audio', 'about:blank'];
// The frame rate of a level is measured as the desktop's offscreen one is: as fast as the
// frames are made, not held to the display's rate.
if (mode === 'figures') flags.unshift('--disable-gpu-vsync', '--disable-frame-rate-limit');
// Chromium refuses to run as root with its sandbox.
if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
const chromium = spawn(chromiumPath, flags, { stdio: ['ignore', 'ignore', 'pipe'] });
function cleanup() {
  try { chromium.kill('SIGKILL'); } catch {}
  try { server.close(); } catch {}
  try { rmSync(profile, { recursive: true, force: true }); } catch {}
}
process.on('exit', cleanup);
const browserWs = await new Promise((ok, no) => {
  let text = '';
  const timer = setTimeout(() => no(new Error('Chromium did not start: ' + text)), 60000);
  chromium.stderr.on('data', (d) => {
    text += d;
    const m = /DevTools listening on (ws:\S+)/.exec(text);
    if (m) { clearTimeout(timer); ok(m[1]); }
  });
  chromium.on('exit', (c) => no(new Error('Chromium exited with ' + c + ': ' + text)));
}).catch((e) => fail(e.message));

// --- DevTools protocol ------------------------------------------------------------------
const ws = new WebSocket(browserWs);
await new Promise((ok, no) => { ws.onopen = ok; ws.onerror = () => no(new Error('no DevTools socket')); });
let nextId = 1;
const pending = new Map();
const listeners = [];
ws.onmessage = (ev) => {
  const msg = JSON.parse(ev.data);
  if (msg.id && pending.has(msg.id)) {
    const { ok, no } = pending.get(msg.id);
    pending.delete(msg.id);
    msg.error ? no(new Error(JSON.stringify(msg.error))) : ok(msg.result);
  } else if (msg.method) {
    for (const l of [...listeners]) l(msg);
  }
};
function send(method, params = {}, sessionId) {
  const id = nextId++;
  ws.send(JSON.stringify({ id, method, params, sessionId }));
  return new Promise((ok, no) => pending.set(id, { ok, no }));
}
const consoleText = (msg) => msg.params.args.map((a) => a.value ?? a.description ?? '').join(' ');

// A browser tab (a window of its own, so that it is drawn as the other one is) with its console
// lines, in order, and waiters on them.
class Tab {
  static async open(name) {
    const tab = new Tab(name);
    const { targetId } = await send('Target.createTarget', { url: 'about:blank', newWindow: true });
    tab.targetId = targetId;
    tab.sessionId = (await send('Target.attachToTarget', { targetId, flatten: true })).sessionId;
    listeners.push((msg) => {
      if (msg.sessionId !== tab.sessionId) return;
      if (msg.method === 'Runtime.consoleAPICalled') tab.addLine(consoleText(msg), msg.params.timestamp);
      else if (msg.method === 'Runtime.exceptionThrown') {
        tab.addLine('page exception: ' + (msg.params.exceptionDetails.exception?.description ?? msg.params.exceptionDetails.text));
      }
    });
    await tab.call('Page.enable');
    await tab.call('Runtime.enable');
    await tab.call('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });
    await tab.call('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    // Keys go to the focused page; a headless browser has no window focus of its own.
    await tab.call('Emulation.setFocusEmulationEnabled', { enabled: true });
    return tab;
  }
  constructor(name) { this.name = name; this.lines = []; this.waiters = []; this.onLine = null; }
  call(method, params) { return send(method, params, this.sessionId); }
  addLine(text, at) {
    this.lines.push(text);
    console.log(`  ${this.name}| ${text}`);
    for (const w of [...this.waiters]) if (w.test(text)) { this.waiters.splice(this.waiters.indexOf(w), 1); w.ok(text); }
    if (this.onLine) this.onLine(text, at);
  }
  // The next console line (from now on) that matches.
  nextLine(re, seconds, what) {
    return new Promise((ok, no) => {
      const w = { test: (t) => re.test(t), ok };
      this.waiters.push(w);
      setTimeout(() => { this.waiters.splice(this.waiters.indexOf(w), 1); no(new Error(`${this.name}: no ${what} within ${seconds} s`)); }, seconds * 1000);
    });
  }
  async evaluate(expr) {
    return (await this.call('Runtime.evaluate', { expression: expr, returnByValue: true })).result.value;
  }
  async screenshot(name) {
    const { data } = await this.call('Page.captureScreenshot', { format: 'png' });
    const file = join(out, name);
    writeFileSync(file, Buffer.from(data, 'base64'));
    log('screenshot ' + file);
  }
  touch(type, touchPoints) { return this.call('Input.dispatchTouchEvent', { type, touchPoints }); }
  async tap(x, y) {
    await this.touch('touchStart', [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }]);
    await sleep(120);
    await this.touch('touchEnd', []);
  }
  // A finger put down, moved by (dx, dy) in steps, held, and lifted.
  async drag(x, y, dx, dy, holdMs, whileHeld) {
    const at = (f) => [{ x: x + dx * f, y: y + dy * f, id: 2, radiusX: 4, radiusY: 4, force: 1 }];
    await this.touch('touchStart', at(0));
    for (let i = 1; i <= 8; ++i) {
      await sleep(30);
      await this.touch('touchMove', at(i / 8));
    }
    const held = Date.now();
    if (whileHeld) await whileHeld();
    await sleep(Math.max(0, holdMs - (Date.now() - held)));
    await this.touch('touchEnd', []);
  }
  // A key as a keyboard sends it: the DOM's key, code and keyCode (SDL reads keyCode), with
  // the canvas focused as a player's click would leave it. Presses go one after the other: a
  // press asked for while the last one is still held would reach the game as that key's
  // auto-repeat, which a button ignores.
  key(name) {
    const press = (this.lastKey ?? Promise.resolve()).then(() => this.pressKey(name));
    this.lastKey = press.catch(() => {});
    return press;
  }
  async pressKey(name) {
    const keys = { Enter: { code: 'Enter', keyCode: 13, text: '\r' }, Escape: { code: 'Escape', keyCode: 27 } };
    const k = keys[name];
    await this.evaluate("document.getElementById('canvas').focus()");
    const fields = { key: name, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode };
    await this.call('Input.dispatchKeyEvent', k.text ? { type: 'keyDown', text: k.text, unmodifiedText: k.text, ...fields }
      : { type: 'rawKeyDown', ...fields });
    await sleep(80);
    await this.call('Input.dispatchKeyEvent', { type: 'keyUp', ...fields });
  }
  // The state of the page's sound (SDL's AudioContext), or "none" before the game opened it.
  audioState() {
    return this.evaluate('(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : "none"');
  }
  close() { return send('Target.closeTarget', { targetId: this.targetId }); }
}

// Reacts to what a script prints: a screenCenter is a tap there (a stick's: a drag, held while
// `onStick` runs); the level index is Enter.
async function react(tab, text, hooks = {}) {
  let v;
  try { v = JSON.parse(text); } catch { return; }
  if (typeof v !== 'object' || v === null) return;
  for (const [k, val] of Object.entries(v)) {
    if (k.endsWith('.screenCenter') && Array.isArray(val)) {
      if (k.includes('Stick')) {
        log(`${tab.name}: drag the stick at ${val} upwards`);
        await tab.drag(val[0], val[1], 0, -60, 1500, hooks.onStick);
      } else {
        if (hooks.beforeTap) await hooks.beforeTap(k);
        log(`${tab.name}: tap ${k} at ${val}`);
        await tab.tap(val[0], val[1]);
        if (hooks.onTap) await hooks.onTap(k);
      }
    } else if (k === 'GlobalScripts::CurrLevelIndex') {
      if (hooks.beforeKey) await hooks.beforeKey();
      log(`${tab.name}: key Enter`);
      await tab.key('Enter');
    } else if (k === 'GlobalScripts::CurrMissionIndex') {
      if (hooks.onMark) await hooks.onMark();
    }
  }
}

// One page on `tab`: loads it with the script, reacts to its prints, and returns its exit
// status once the saves it made have reached the browser's storage. `at` of a line is when the
// page printed it, in ms after the navigation began.
async function run(tab, script, extraArgs, hooks = {}) {
  const url = `${origin}/shiftbot.html?script=/tests/${script}&args=${encodeURIComponent(extraArgs.trim())}`;
  log(`${tab.name}: open ${url}`);
  const from = tab.lines.length;
  // Generous: on two busy cores the city's first frame alone takes minutes.
  const exit = tab.nextLine(/^shiftbot exit status \d+$/, 900, 'exit status of ' + script);
  const marks = [];
  let loaded = 0;
  tab.onLine = (t, at) => {
    if (!/^\{"/.test(t)) return;
    if (t.startsWith('{"GlobalScripts::CurrMissionIndex"')) marks.push(at - loaded);
    react(tab, t, hooks).catch((e) => log('reaction failed: ' + e.message));
  };
  loaded = Date.now();
  await tab.call('Page.navigate', { url });
  const status = Number(/(\d+)$/.exec(await exit.catch((e) => fail(e.message)))[1]);
  tab.onLine = null;
  // A save is done once its copy to the browser's storage has finished.
  for (let waited = 0; await tab.evaluate('Module.sbSavesPending'); waited += 50) {
    if (waited > 60000) fail(script + ': a save was never copied to the browser\'s storage');
    await sleep(50);
  }
  return { status, own: tab.lines.slice(from), marks };
}

async function testMode() {
  const a = await Tab.open('tab1');
  // The desktop platform, as the end-to-end scripts play, though the page has touch.
  let menuShot = false, audioBefore = null, audioAfter = null;
  const first = await run(a, 'web/browser_level1.script', '--platform desktop', {
    beforeTap: async () => { if (audioBefore === null) audioBefore = await a.audioState(); },
    onTap: async (what) => {
      if (audioAfter !== null) return;
      // The first input started the sound (the page resumes SDL's AudioContext on it).
      for (let i = 0; i < 100 && (audioAfter = await a.audioState()) !== 'running'; ++i) await sleep(50);
      log(`sound after the first tap: ${audioAfter} (before it: ${audioBefore})`);
    },
    beforeKey: async () => {
      if (!menuShot) { menuShot = true; await a.screenshot('browser-menu.png'); }
    },
    onStick: () => a.screenshot('browser-level.png'),
    onMark: () => a.screenshot('browser-success.png'),
  });
  if (first.status !== 0) fail('the first page\'s script failed with exit status ' + first.status);
  const saved = first.own.filter((t) => t === 'shiftbot: progress saved').length;
  if (saved === 0) fail('the first page never said its progress was saved');
  if (audioAfter !== 'running') fail('the sound did not start on the first input (AudioContext ' + audioAfter + ')');
  log(`first page passed; ${saved} saves synced; sound running after the first tap`);

  // A second tab while the first still holds the save lock: it plays, saves nothing and says so.
  const b = await Tab.open('tab2');
  const second = await run(b, 'web/browser_second_tab.script', '--platform desktop',
    { onMark: () => b.screenshot('browser-second-tab.png') });
  if (second.status !== 0) fail('the second tab did not play read-only with the notice (exit status ' + second.status + ')');
  if (second.own.includes('shiftbot: progress saved')) fail('the second tab saved');
  await b.close();
  log('the second tab played without saving, with the notice');

  const kept = await run(a, 'web/browser_kept.script', '--platform desktop');
  if (kept.status !== 0) fail('after the reload the progress was not kept (exit status ' + kept.status + ')');
  log('the reloaded page found the progress kept');
}

// The phone game (android: its touch controls show) as a player meets it, for the README.
async function screensMode() {
  const a = await Tab.open('screens');
  const pages = [['web/browser_screen_menu.script', '', ['web_main_menu.png']],
    ['web/browser_screen_level.script', '--level 0', ['web_level_touch.png']],
    ['web/browser_screen_flight.script', '--level 5', ['web_flight.png']]];
  for (const [script, extra, names] of pages) {
    const shots = [...names];
    const r = await run(a, script, `--platform android ${extra}`, {
      onMark: () => (shots.length ? a.screenshot(shots.shift()) : undefined),
    });
    if (r.status !== 0) fail(script + ' failed with exit status ' + r.status);
  }
}

// Figures (nothing checks them): the first frame the game steps after the page began to load,
// over several loads, and frames per second of level 1 as it plays.
async function figuresMode() {
  const a = await Tab.open('figures');
  const loads = Number(args.loads ?? 5);
  const first = [];
  for (let i = 0; i < loads; ++i) {
    const r = await run(a, 'web/browser_first_frame.script', '--platform desktop');
    if (r.status !== 0 || r.marks.length < 1) fail('the first-frame page failed');
    first.push(r.marks[0] / 1000);
  }
  // The size drawn at, read while the level runs (the canvas is cleared when the game ends).
  let size = null;
  const r = await run(a, 'web/browser_figures.script', '--platform desktop --level 0', {
    onMark: async () => { size = size ?? await a.evaluate('[Module.canvas.width, Module.canvas.height]'); },
  });
  if (r.status !== 0 || r.marks.length < 2) fail('the frames-per-second page failed');
  const sorted = [...first].sort((x, y) => x - y);
  const figures = {
    firstFrameSeconds: { loads: first, median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted[sorted.length - 1] },
    framesPerSecond: 300 / ((r.marks[1] - r.marks[0]) / 1000),
    canvas: size,
  };
  log('figures ' + JSON.stringify(figures));
  writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 1) + '\n');
}

await { test: testMode, screens: screensMode, figures: figuresMode }[mode]();
log('PASS');
cleanup();
process.exit(0);
