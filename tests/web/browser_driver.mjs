// Plays the web build in headless Chromium over the DevTools protocol: node 20 alone (built-in
// fetch, WebSocket with --experimental-websocket), no packages.
//
//   node --experimental-websocket browser_driver.mjs --site build/web --tests tests \
//        --out DIR [--chromium /usr/bin/chromium]
//
// The game runs an automation script given in the page address, which checks the game; the
// script says, by what it prints, where it needs the player:
//   {"<object>.screenCenter": [x, y]}        a finger taps there (a stick: dragged and held)
//   {"GlobalScripts::CurrLevelIndex": n}     Enter, which presses the focused button
// Each page ends with "shiftbot exit status N" on the console; the driver then waits until the
// saves it made have been copied to the browser's storage ("shiftbot: progress saved") and
// opens the next page on the same browser profile. Pictures and figures go to --out.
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
mkdirSync(out, { recursive: true });

const t0 = Date.now();
const log = (...m) => console.log(`[driver ${((Date.now() - t0) / 1000).toFixed(1)}s]`, ...m);
function fail(message) {
  log('FAIL: ' + message);
  cleanup();
  process.exit(1);
}

// --- A static server for the page and the scripts ---------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.script': 'text/plain', '.next': 'text/plain' };
let bytesServed = 0;
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const [root, rel] = path.startsWith('/tests/') ? [testsDir, path.slice(7)] : [site, path.slice(1)];
  const file = normalize(join(root, rel));
  if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  const body = readFileSync(file);
  bytesServed += body.length;
  res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
  res.end(body);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;

// --- Chromium ---------------------------------------------------------------------------
const profile = mkdtempSync(join(tmpdir(), 'shiftbot-chromium-'));
const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=1280,720', '--no-first-run',
  '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required', '--mute-audio', 'about:blank'];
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
  const timer = setTimeout(() => no(new Error('Chromium did not start: ' + text)), 30000);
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
    for (const l of listeners) l(msg);
  }
};
function send(method, params = {}, sessionId) {
  const id = nextId++;
  ws.send(JSON.stringify({ id, method, params, sessionId }));
  return new Promise((ok, no) => pending.set(id, { ok, no }));
}
const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
const page = (method, params) => send(method, params, sessionId);
await page('Page.enable');
await page('Runtime.enable');
await page('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });
await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

// Console lines of the page, in order, with waiters.
const lines = [];
const waiters = [];
function addLine(text) {
  lines.push(text);
  console.log('  | ' + text);
  for (const w of [...waiters]) if (w.test(text)) { waiters.splice(waiters.indexOf(w), 1); w.ok(text); }
}
listeners.push((msg) => {
  if (msg.sessionId !== sessionId) return;
  if (msg.method === 'Runtime.consoleAPICalled') {
    addLine(msg.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  } else if (msg.method === 'Runtime.exceptionThrown') {
    addLine('page exception: ' + (msg.params.exceptionDetails.exception?.description ?? msg.params.exceptionDetails.text));
  }
});
// The next console line (from now on) that matches.
function nextLine(re, seconds, what) {
  return new Promise((ok, no) => {
    const w = { test: (t) => re.test(t), ok };
    waiters.push(w);
    setTimeout(() => { waiters.splice(waiters.indexOf(w), 1); no(new Error(`no ${what} within ${seconds} s`)); }, seconds * 1000);
  });
}

const evaluate = async (expr) => (await page('Runtime.evaluate', { expression: expr, returnByValue: true })).result.value;
async function screenshot(name) {
  const { data } = await page('Page.captureScreenshot', { format: 'png' });
  const file = join(out, name);
  writeFileSync(file, Buffer.from(data, 'base64'));
  log('screenshot ' + file);
}
async function tap(x, y) {
  const p = [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await page('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: p });
  await new Promise((r) => setTimeout(r, 120));
  await page('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
// A finger put down, moved by (dx, dy) in steps, held, and lifted.
async function drag(x, y, dx, dy, holdMs, whileHeld) {
  const at = (f) => [{ x: x + dx * f, y: y + dy * f, id: 2, radiusX: 4, radiusY: 4, force: 1 }];
  await page('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let i = 1; i <= 8; ++i) {
    await new Promise((r) => setTimeout(r, 30));
    await page('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i / 8) });
  }
  const held = Date.now();
  if (whileHeld) await whileHeld();
  await new Promise((r) => setTimeout(r, Math.max(0, holdMs - (Date.now() - held))));
  await page('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
const keyCodes = { Enter: 13, Escape: 27 };
async function key(name) {
  const k = { key: name, code: name, windowsVirtualKeyCode: keyCodes[name], nativeVirtualKeyCode: keyCodes[name] };
  await page('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...k });
  await new Promise((r) => setTimeout(r, 80));
  await page('Input.dispatchKeyEvent', { type: 'keyUp', ...k });
}

// Reacts to what the script prints: a screenCenter is a tap there (a stick's: a drag, held
// while the level's picture is taken); the level index is Enter (the first: after the main
// menu's picture).
let enters = 0;
async function react(text) {
  let v;
  try { v = JSON.parse(text); } catch { return; }
  if (typeof v !== 'object' || v === null) return;
  for (const [k, val] of Object.entries(v)) {
    if (k.endsWith('.screenCenter') && Array.isArray(val)) {
      if (k.includes('Stick')) {
        log(`drag the stick at ${val} upwards`);
        await drag(val[0], val[1], 0, -60, 1500, () => screenshot('browser-level.png'));
      } else {
        log(`tap ${k} at ${val}`);
        await tap(val[0], val[1]);
      }
    } else if (k === 'GlobalScripts::CurrLevelIndex') {
      // A screen waiting for the keyboard: Enter presses its focused button.
      enters += 1;
      if (enters === 1) await screenshot('browser-menu.png');
      // The first key shows where the focus is; the second presses it.
      log('key Enter, twice');
      await key('Enter');
      await new Promise((r) => setTimeout(r, 150));
      await key('Enter');
    }
  }
}

// One page: loads it with the script, reacts to its prints, and returns its exit status once
// the saves it made have reached the browser's storage.
async function run(script, extraArgs, onPrint) {
  // The desktop platform, as the end-to-end scripts play, though the page has touch.
  const all = `--platform desktop ${extraArgs}`.trim();
  const url = `${origin}/shiftbot.html?script=/tests/${script}&args=${encodeURIComponent(all)}`;
  log('open ' + url);
  const from = lines.length;
  const loaded = Date.now();
  const exit = nextLine(/^shiftbot exit status \d+$/, 240, 'exit status of ' + script);
  // `at`: when the page printed it, in ms after the navigation began (the page's own clock).
  const onLine = async (t, at) => {
    if (/^\{"/.test(t)) {
      if (onPrint) await onPrint(t, at);
      await react(t);
    }
  };
  const reactor = (msg) => {
    if (msg.sessionId === sessionId && msg.method === 'Runtime.consoleAPICalled') {
      const t = msg.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      onLine(t, msg.params.timestamp - loaded).catch((e) => log('reaction failed: ' + e.message));
    }
  };
  listeners.push(reactor);
  await page('Page.navigate', { url });
  const status = Number(/(\d+)$/.exec(await exit.catch((e) => fail(e.message)))[1]);
  listeners.splice(listeners.indexOf(reactor), 1);
  // A save is done once its copy to the browser's storage has finished.
  let pendingFor = 0;
  while (await evaluate('Module.sbSavesPending')) {
    if (++pendingFor > 400) fail(script + ': a save was never copied to the browser\'s storage');
    await new Promise((r) => setTimeout(r, 50));
  }
  const own = lines.slice(from);
  return { status, own };
}

// --- The test ---------------------------------------------------------------------------
const first = await run('web/browser_level1.script', '');
if (first.status !== 0) fail('the first page\'s script failed with exit status ' + first.status);
const saved = first.own.filter((t) => t === 'shiftbot: progress saved').length;
if (saved === 0) fail('the first page never said its progress was saved');
log(`first page passed; ${saved} saves synced`);
await screenshot('browser-after-level1.png');

const second = await run('web/browser_kept.script', '');
if (second.status !== 0) fail('after the reload the progress was not kept (exit status ' + second.status + ')');
log('the reloaded page found the progress kept');
// Figures: the first frame after the page began to load, frames per second of a level at
// 1280 x 720, and a picture of flight.
const marks = [];
const third = await run('web/browser_figures.script', '--level 5', (text, at) => {
  if (text.startsWith('{"GlobalScripts::CurrMissionIndex"')) marks.push(at);
  if (text.startsWith('{"RoboTransformControler_QVD1.flymode"')) return screenshot('browser-flight.png');
});
if (third.status !== 0) fail('the figures page failed with exit status ' + third.status);
const figures = { firstFrameSeconds: marks[0] / 1000, framesPerSecond: 300 / ((marks[2] - marks[1]) / 1000) };
log('figures ' + JSON.stringify(figures));
writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 1) + '\n');
log('PASS');
cleanup();
process.exit(0);
