// The game in headless Chromium against the headless runner: for each case a fresh page plays
// the keys, and at every wait for a key the canvas must equal the runner's shot of the same
// script to the pixel. The story's case also checks that its music is played.
//   node tests/web/browser_test.mjs SITE_DIR RUNNER DATA_DIR
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { openGame, until, withSite } from './browser.mjs';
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
  writeFileSync(join(dir, 'script'), script);
  const run = spawnSync(runner, ['--data', dataDir, '--script', join(dir, 'script'), '--shots', dir],
    { encoding: 'utf8' });
  // 3: the game waits for a key after the last shot, as it should.
  if (run.status !== 3) throw new Error(`runner: exit status ${run.status}: ${run.stderr}`);
  return c.keys.concat([null]).map((_, i) => decode(readFileSync(join(dir, `wait${i}.png`))));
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
      const diff = differing(shots[i], rgba);
      if (diff.count !== 0) {
        mkdirSync(failures, { recursive: true });
        const stem = join(failures, `${c.name.replace(/\W+/g, '-')}-wait${i}`);
        writeFileSync(`${stem}-browser.png`, encodeRgba(320, 200, rgba));
        throw new Error(`wait ${i + 1}: ${diff.count} pixels differ from the runner's shot, ` +
          `the first at ${diff.first} (the canvas is in ${stem}-browser.png)`);
      }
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

let passed = 0, failed = 0;
const scratch = mkdtempSync(join(tmpdir(), 'rc-browser-test-'));
try {
  await withSite(siteDir, async (browser, url) => {
    for (const c of cases) {
      const dir = join(scratch, String(passed + failed));
      mkdirSync(dir);
      const started = Date.now();
      try {
        await play(browser, url, c, runnerShots(c, dir));
        passed++;
        console.log(`ok: ${c.name} (${c.keys.length + 1} waits for a key, ` +
          `${((Date.now() - started) / 1000).toFixed(1)} s)`);
      } catch (e) {
        failed++;
        console.log(`FAILED: ${c.name}: ${e.message}`);
      }
    }
  });
} catch (e) {
  failed++;
  console.log(`FAILED: the browser or the server: ${e.message}`);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`browser test: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
