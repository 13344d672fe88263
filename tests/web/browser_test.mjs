// The game in headless Chromium against the headless runner: for each case a fresh page plays
// the keys, and at every wait for a key the canvas must equal the runner's shot of the same
// script to the pixel. The story's case also checks that its music is played. Beside them, as
// the cases take real time: a phone that plays by taps alone under a phone's gesture rules, to
// the end of a wrong answer, whose record the runner replays to the same end; the page opened
// from disk; and in a third browser, the site as an installed app: its first frame over a slow
// mobile link, its manifest, its service worker, an offline reload that plays, and a new version
// that replaces the old one in the cache.
//   node tests/web/browser_test.mjs SITE_DIR RUNNER DATA_DIR
import { spawnSync } from 'node:child_process';
import {
  cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { openGame, until, withoutGesture, withSite } from './browser.mjs';
import { decode, encodeRgba } from './png.mjs';

const [siteDir, runner, dataDir] = process.argv.slice(2);
if (!dataDir) {
  console.error('usage: browser_test.mjs SITE_DIR RUNNER DATA_DIR');
  process.exit(2);
}
const failures = process.env.RC_WEB_FAILURES || 'build-web/browser-test-failures';

// The runner's key names and the browser's key positions.
const keys = {
  '1': 'Digit1', Space: 'Space', Enter: 'Enter', Esc: 'Escape', Left: 'ArrowLeft',
  Right: 'ArrowRight',
};
const cases = [
  { name: 'the menu', keys: [] },
  { name: 'the story', keys: ['1'], sound: true },  // its music plays after the first key
  { name: 'the first riddle', keys: ['Space', 'Space'] },
  { name: 'the cursor moved', keys: ['Space', 'Space', 'Right'] },
];
// Long enough for the story (about a minute of game time) on a busy machine.
const waitMs = 180000;

// The runner's shots at each wait for a key of the case: RGB, 320 x 200.
function runnerShots(c, dir) {
  let script = '';
  c.keys.forEach((k, i) => (script += `shot wait${i}\nkey ${k}\n`));
  script += `shot wait${c.keys.length}\n`;
  const run = runScript(dir, script);
  // 3: the game waits for a key after the last shot, as it should.
  if (run.status !== 3) throw new Error(`runner: exit status ${run.status}: ${run.stderr}`);
  return c.keys.concat([null]).map((_, i) => decode(readFileSync(join(dir, `wait${i}.png`))));
}

// The runner's run of a script in dir; its exit status, standard error and the path of its trace.
function runScript(dir, script, ...options) {
  writeFileSync(join(dir, 'script'), script);
  const run = spawnSync(runner, ['--data', dataDir, '--script', join(dir, 'script'), '--shots', dir,
    ...options], { encoding: 'utf8' });
  if (run.error) throw run.error;
  return run;
}

function differing(shot, rgba) {
  let count = 0, first = null;
  for (let p = 0; p < 320 * 200; p++) {
    for (let k = 0; k < 3; k++) {
      if (shot.pixels[3 * p + k] !== rgba[4 * p + k]) {
        count++;
        first ??= `(${p % 320}, ${Math.floor(p / 320)})`;
        break;
      }
    }
  }
  return { count, first };
}

// Throws when the canvas differs from the runner's shot, with the canvas kept under failures.
function same(shot, rgba, stem, what) {
  const diff = differing(shot, rgba);
  if (diff.count === 0) return;
  mkdirSync(failures, { recursive: true });
  const file = join(failures, `${stem.replace(/\W+/g, '-')}-browser.png`);
  writeFileSync(file, encodeRgba(320, 200, rgba));
  throw new Error(`${what}: ${diff.count} pixels differ from the runner's shot, ` +
    `the first at ${diff.first} (the canvas is in ${file})`);
}

async function play(browser, url, c, shots) {
  const { page, errors } = await openGame(browser, url);
  try {
    for (let i = 0; i <= c.keys.length; i++) {
      await until(page, (n) => window.riddleCastle &&
          (window.riddleCastle.keyWaits >= n || window.riddleCastle.error),
        `wait ${i + 1} for a key`, waitMs, i + 1);
      const state = await page.evaluate(() => {
        const s = window.riddleCastle;
        return { waits: s.keyWaits, error: s.error, exit: s.exitStatus,
          b64: btoa(Array.from(s.keyWaitPixels, (v) => String.fromCharCode(v)).join('')) };
      });
      if (state.error) throw new Error(`the page: ${state.error}`);
      if (state.waits !== i + 1) throw new Error(`${state.waits} waits for a key, expected ${i + 1}`);
      const rgba = Buffer.from(state.b64, 'base64');
      if (rgba.length !== 320 * 200 * 4) throw new Error(`wait ${i + 1}: a ${rgba.length}-byte canvas`);
      same(shots[i], rgba, `${c.name}-wait${i}`, `wait ${i + 1}`);
      if (i === c.keys.length) break;
      await page.keyboard.press(keys[c.keys[i]]);
      if (c.sound && i === 0) {
        // The music, while it plays: the context runs and the worklet played sound (it reports
        // four times a second).
        await until(page, () => {
          const a = window.riddleCastle.audio;
          return a.state === 'running' && a.played > 0 && a.peak > 0;
        }, 'the music playing', 30000);
        await new Promise((done) => setTimeout(done, 2000));
        const a = await page.evaluate(() => window.riddleCastle.audio);
        console.log(`  sound: ${a.played} samples played, peak ${a.peak.toFixed(3)}, ` +
          `${a.underruns} underruns, at ${a.sampleRate} Hz`);
      }
    }
    if (errors.length) throw new Error(`errors on the page: ${errors.join('; ')}`);
  } finally {
    await page.close().catch(() => {});
  }
}

// A phone (an emulated Pixel 5: its screen, touch, and Chromium's default autoplay policy),
// played by one tap on a touch button for each key. Each tap alone must start the sound; a
// sound after the context's rest must reach the player whole; a wrong answer ends in "game
// over" with a replay offered; and the page's record of the keys, played by the runner, must
// end at the same microsecond of machine time on the same screen.
async function phone(browser, url, dir) {
  const { page, errors } = await openGame(browser, url, 'Pixel 5');
  try {
    const { read, until: reached } = await withoutGesture(page);
    const audio = () => read('({ ...window.riddleCastle.audio })');
    const waits = (n) => reached(`window.riddleCastle.keyWaits >= ${n} || !!window.riddleCastle.error`,
      `wait ${n} for a key`, waitMs).then(async () => {
      const error = await read('window.riddleCastle.error');
      if (error) throw new Error(`the page: ${error}`);
    });
    const tap = async (code) => {
      const at = await read(`(() => {
        const r = document.querySelector('#touch button[data-code="${code}"]').getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2, shown: r.width > 0 };
      })()`);
      if (!at.shown) throw new Error(`the touch button ${code} is not shown`);
      await page.touchscreen.tap(at.x, at.y);
    };

    await waits(1);  // the menu
    if ((await audio()).ran) throw new Error('the sound started before a gesture');
    await tap('Space');
    await reached('window.riddleCastle.audio.ran && window.riddleCastle.audio.played > 0',
      'the sound started by one tap', 5000);
    await waits(2);  // the road's introduction
    await tap('Space');
    await waits(3);  // the first riddle, the hand on answer 1
    await reached('window.riddleCastle.audio.resting', 'the sound at rest after a second of quiet',
      5000);
    const before = await audio();
    // A slow phone: the page's thread at a quarter of the speed while the audio wakes.
    await page.emulateCPUThrottling(4);
    await tap('ArrowRight');  // the hand moves, with its beeps
    await waits(4);
    await reached(`window.riddleCastle.audio.resting && window.riddleCastle.audio.made > ${before.made}`,
      'the beeps, then rest again', 5000);
    await page.emulateCPUThrottling(null);
    const after = await audio();
    const made = after.made - before.made, heard = after.heard - before.heard;
    console.log(`  the beeps after a rest: ${made} samples of sound made, ${heard} heard`);
    if (heard !== made) throw new Error(`of ${made} samples of sound, ${heard} reached the player`);

    await tap('ArrowLeft');  // back to answer 1, which is wrong
    await waits(5);
    await tap('Enter');
    await waits(6);  // turned to stone, the last picture
    await tap('Space');
    await reached('window.riddleCastle.exitStatus !== null', 'the end', 10000);
    const end = await read(`(() => {
      const s = window.riddleCastle, c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let bytes = '';
      for (let i = 0; i < d.length; i += 8192) {
        bytes += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
      }
      return { status: s.exitStatus, us: s.exitUs, record: s.record, width: c.width,
        text: document.getElementById('end-text').textContent,
        shown: !document.getElementById('end').hidden,
        again: document.activeElement === document.getElementById('again'), b64: btoa(bytes) };
    })()`);
    if (end.status !== 255) throw new Error(`exit status ${end.status}, expected 255`);
    if (!/game is over/.test(end.text) || !end.shown || !end.again) {
      throw new Error(`the end says "${end.text}" (shown ${end.shown}, play again offered ` +
        `${end.again})`);
    }

    // The record, replayed: the same end at the same machine time, on the same screen.
    const run = runScript(dir, end.record.join('\n') + '\nshot end\n', '--trace',
      join(dir, 'trace'));
    if (run.status !== 255) throw new Error(`the record replayed: exit status ${run.status}: ${run.stderr}`);
    const last = readFileSync(join(dir, 'trace'), 'utf8').trim().split('\n').pop();
    if (last !== `${end.us} exit 255`) {
      throw new Error(`the record replayed ends with "${last}", the page at ${end.us} us ` +
        `(${end.record.length} key events)`);
    }
    same(decode(readFileSync(join(dir, 'end.png'))), Buffer.from(end.b64, 'base64'),
      'phone-end', 'the record replayed, its last screen');
    console.log(`  the record: ${end.record.length} key events, replayed to the same end at ` +
      `${end.us} us`);
    if (errors.length) throw new Error(`errors on the page: ${errors.join('; ')}`);
  } finally {
    await page.close().catch(() => {});
  }
}

// Opened from disk, the page says that it must be served, and how.
async function fromDisk(browser) {
  const page = await browser.newPage();
  try {
    await page.goto(pathToFileURL(join(resolve(siteDir), 'index.html')).href);
    await until(page, () => /make serve/.test(document.getElementById('status').textContent),
      'the page saying how to serve it', 10000);
    const progress = await page.evaluate(() => document.getElementById('progress').hidden);
    if (!progress) throw new Error('the progress bar still shows');
  } finally {
    await page.close().catch(() => {});
  }
}

// The first frame of a first visit (no cache, no service worker) over an emulated slow mobile
// link: 1.6 Mbit/s down, 750 kbit/s up, 150 ms of round trip, from the server that sends the
// compressed copies. The goal is 3 s; above slow4gLimitMs it fails.
const slow4gLimitMs = 6000;
async function slowLink(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
    });
    let bytes = 0;
    const encodings = new Map();
    cdp.on('Network.responseReceived', (e) => {
      const h = Object.fromEntries(Object.entries(e.response.headers)
        .map(([k, v]) => [k.toLowerCase(), v]));
      encodings.set(e.response.url.split('/').pop(), h['content-encoding'] || 'none');
    });
    cdp.on('Network.loadingFinished', (e) => (bytes += e.encodedDataLength));
    await page.goto(url);
    await until(page, () => window.riddleCastle && window.riddleCastle.firstFrameMs !== null,
      'the first frame', 60000);
    const ms = await page.evaluate(() => window.riddleCastle.firstFrameMs);
    for (const name of ['riddle-castle.data', 'riddle-castle.wasm', 'riddle-castle.js']) {
      if (encodings.get(name) !== 'br') {
        throw new Error(`${name} came with encoding ${encodings.get(name)}, not br`);
      }
    }
    console.log(`  first frame over slow 4G: ${(ms / 1000).toFixed(2)} s (goal 3 s), ` +
      `${Math.round(bytes / 1024)} KiB transferred`);
    if (ms > slow4gLimitMs) {
      throw new Error(`the first frame after ${ms.toFixed(0)} ms, more than ${slow4gLimitMs}`);
    }
    return `${(ms / 1000).toFixed(2)} s`;
  } finally {
    await context.close().catch(() => {});
  }
}

// The PNG's width and height, from its header.
const pngSize = (bytes) => (bytes.length >= 24 && bytes.readUInt32BE(12) === 0x49484452
  ? `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}` : null);

// The site as an app, served from a copy of it that the test changes: the manifest is valid and
// its icons are there; the service worker is registered and serves the page; offline, a reload
// comes from it and plays to the menu, pixel for pixel as the runner; a new version on the
// server replaces the cache, the old one deleted.
async function installed(browser, url, site, dir) {
  const menu = runnerShots(cases[0], dir)[0];
  const { page, errors } = await openGame(browser, url);
  try {
    const { until: reached } = await withoutGesture(page);
    await reached('window.riddleCastle.keyWaits >= 1', 'the menu', waitMs);
    await reached("window.riddleCastle.offline === 'controlled'",
      'the service worker serving the page', 30000);

    const cdp = await page.createCDPSession();
    // An expression's value, promises awaited (no user gesture, as withoutGesture's).
    const evaluate = (expression) => cdp.send('Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true }).then((r) => {
      if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text}`);
      return r.result.value;
    });
    const manifest = await cdp.send('Page.getAppManifest');
    if (!manifest.url.endsWith('/manifest.webmanifest') || manifest.errors.length) {
      throw new Error(`the manifest ${manifest.url}: ${JSON.stringify(manifest.errors)}`);
    }
    const app = JSON.parse(manifest.data);
    for (const [field, value] of [['display', 'fullscreen'], ['orientation', 'landscape'],
      ['start_url', './'], ['scope', './']]) {
      if (app[field] !== value) throw new Error(`the manifest's ${field} is ${app[field]}`);
    }
    if (!app.name || !app.short_name) throw new Error('the manifest names no app');
    for (const want of ['192x192', '512x512']) {
      const icon = (app.icons || []).find((i) => i.sizes === want && i.type === 'image/png');
      if (!icon) throw new Error(`the manifest has no ${want} PNG icon`);
      const bytes = Buffer.from(await evaluate(`fetch(new URL(${JSON.stringify(icon.src)},
        ${JSON.stringify(manifest.url)})).then((r) => r.arrayBuffer())
        .then((b) => btoa(String.fromCharCode(...new Uint8Array(b).subarray(0, 24))))`), 'base64');
      if (pngSize(bytes) !== want) throw new Error(`the icon ${icon.src} is ${pngSize(bytes)}`);
    }
    const installability = await cdp.send('Page.getInstallabilityErrors').catch(() => null);
    if (installability && installability.installabilityErrors.length) {
      throw new Error(`not installable: ${JSON.stringify(installability.installabilityErrors)}`);
    }

    // Offline: the reload comes from the service worker and plays.
    await page.setOfflineMode(true);
    const reload = await page.reload();
    if (!reload || !reload.fromServiceWorker()) {
      throw new Error('offline, the page did not load from the cache');
    }
    await reached('window.riddleCastle.keyWaits >= 1 || !!window.riddleCastle.error',
      'the menu offline', waitMs);
    const state = await page.evaluate(() => {
      const s = window.riddleCastle;
      return { error: s.error,
        b64: btoa(Array.from(s.keyWaitPixels, (v) => String.fromCharCode(v)).join('')) };
    });
    if (state.error) throw new Error(`offline, the page: ${state.error}`);
    same(menu, Buffer.from(state.b64, 'base64'), 'offline-menu', 'offline, the menu');
    await page.setOfflineMode(false);

    // A new version served: its cache replaces the old one, with the new files in it.
    const caches = `caches.keys().then((k) => JSON.stringify(k))`;
    const before = JSON.parse(await evaluate(caches));
    if (before.length !== 1) throw new Error(`caches before the update: ${before}`);
    const worker = join(site, 'sw.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const version = '([^']*)'/,
      "const version = '$1-next'"));
    const index = join(site, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8') + '<!-- the next version -->\n');
    for (const f of [worker, index]) for (const s of ['.gz', '.br']) unlinkSync(f + s);
    await evaluate('navigator.serviceWorker.getRegistration().then((r) => r.update())');
    const end = Date.now() + 30000;
    let after;
    do {
      await new Promise((done) => setTimeout(done, 100));
      after = JSON.parse(await evaluate(caches));
    } while (!(after.length === 1 && after[0].endsWith('-next')) && Date.now() < end);
    if (!(after.length === 1 && after[0].endsWith('-next'))) {
      throw new Error(`caches after the update: ${after} (before: ${before})`);
    }
    const fresh = await evaluate(`caches.open(${JSON.stringify(after[0])})
      .then((c) => c.match('index.html')).then((r) => r.text())`);
    if (!fresh.includes('the next version')) throw new Error('the new cache holds the old page');
    if (errors.length) throw new Error(`errors on the page: ${errors.join('; ')}`);
    return 'manifest, worker, offline menu, update';
  } finally {
    await page.close().catch(() => {});
  }
}

// A gamepad of the standard layout, fed to the page through navigator.getGamepads: start sets
// out twice and the stick moves the hand, each screen equal to the runner's after the same
// keys; then every other control reaches the machine as its key, pressed and let go.
async function gamepad(browser, url, dir) {
  const c = cases[3];  // Space, Space, Right
  const shots = runnerShots(c, dir);
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.evaluateOnNewDocument(() => {
      const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
        axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
      window.testPad = pad;
      navigator.getGamepads = () => [null, pad, null, null];
    });
    await page.goto(url);
    const screen = async (n) => {
      await until(page, (k) => window.riddleCastle.keyWaits >= k || window.riddleCastle.error,
        `wait ${n} for a key`, waitMs, n);
      const state = await page.evaluate(() => ({ error: window.riddleCastle.error,
        b64: btoa(Array.from(window.riddleCastle.keyWaitPixels, (v) => String.fromCharCode(v))
          .join('')) }));
      if (state.error) throw new Error(`the page: ${state.error}`);
      same(shots[n - 1], Buffer.from(state.b64, 'base64'), `gamepad-wait${n - 1}`, `wait ${n}`);
    };
    // Sets a control (a button's index, or 'x' for the stick's lean), then waits until the
    // machine got the key's event.
    const control = async (which, on, key) => {
      const line = ` ${on ? 'down' : 'up'} ${key}`;
      const seen = (l) => window.riddleCastle.record.filter((r) => r.endsWith(l)).length;
      const before = await page.evaluate(seen, line);
      await page.evaluate((w, v) => {
        if (w === 'x') window.testPad.axes[0] = v;
        else Object.assign(window.testPad.buttons[w], { pressed: v !== 0, value: v });
      }, which, on);
      await until(page, (l, n) => window.riddleCastle.record.filter((r) => r.endsWith(l)).length > n,
        `the gamepad's${line}`, 10000, line, before);
    };
    const press = async (which, key, lean = 1) => {
      await control(which, lean, key);
      await control(which, 0, key);
    };
    await screen(1);
    await press(9, 'Space');
    await screen(2);
    await press(9, 'Space');
    await screen(3);
    await press('x', 'Right', 0.9);
    await screen(4);
    for (const [button, key] of [[12, 'Up'], [13, 'Down'], [14, 'Left'], [15, 'Right'],
      [5, '2'], [4, '1'], [1, 'Esc'], [0, 'Enter']]) {
      await press(button, key);
    }
    if (errors.length) throw new Error(`errors on the page: ${errors.join('; ')}`);
    return 'every control';
  } finally {
    await context.close().catch(() => {});
  }
}

let passed = 0, failed = 0, made = 0;
const scratch = mkdtempSync(join(tmpdir(), 'rc-browser-test-'));
// A case in a fresh scratch directory, said with its result.
async function attempt(name, work) {
  const dir = join(scratch, String(made++));
  mkdirSync(dir);
  const started = Date.now();
  try {
    const what = await work(dir);
    passed++;
    console.log(`ok: ${name} (${what ? what + ', ' : ''}` +
      `${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAILED: ${name}: ${e.message}`);
  }
}
// Two browsers, as a page that is not the browser's front tab runs slowed down: the cases one
// after another in one, the phone beside them in the other.
const lane = (work) => withSite(siteDir, work).catch((e) => {
  failed++;
  console.log(`FAILED: the browser or the server: ${e.message}`);
});
try {
  await Promise.all([
    lane(async (browser, url) => {
      for (const c of cases) {
        await attempt(c.name, async (dir) => {
          await play(browser, url, c, runnerShots(c, dir));
          return `${c.keys.length + 1} waits for a key`;
        });
      }
      await attempt('the page opened from disk', () => fromDisk(browser));
    }),
    lane((browser, url) => attempt('a phone, by taps alone', (dir) => phone(browser, url, dir))),
    // A copy of the site, which the update changes.
    (async () => {
      const site = join(scratch, 'site');
      cpSync(siteDir, site, { recursive: true });
      await withSite(site, async (browser, url) => {
        await attempt('the first frame over slow 4G', () => slowLink(browser, url));
        await attempt('a gamepad', (dir) => gamepad(browser, url, dir));
        await attempt('installed: manifest, service worker, offline, update',
          (dir) => installed(browser, url, site, dir));
      }).catch((e) => {
        failed++;
        console.log(`FAILED: the browser or the server: ${e.message}`);
      });
    })(),
  ]);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`browser test: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
