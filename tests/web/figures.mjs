// The web build's figures, each as a line `figure NAME VALUE TARGET pass|short`: the site's size
// gzipped, the time to the first frame in headless Chromium, the CPU of all of Chromium's
// processes while the menu waits for a key, and the underruns over a minute of the story's music.
//   node tests/web/figures.mjs SITE_DIR
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { openGame, until, withSite } from './browser.mjs';

const siteDir = process.argv[2];
if (!siteDir) {
  console.error('usage: figures.mjs SITE_DIR');
  process.exit(2);
}
const figures = [];
// at_most: the value passes when no larger than the target.
const figure = (name, value, target) => {
  figures.push(`figure ${name} ${value} ${target} ${value <= target ? 'pass' : 'short'}`);
};
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

let site = 0;
for (const name of readdirSync(siteDir)) {
  const file = join(siteDir, name);
  // The compressed copies are the same files again.
  if (!statSync(file).isFile() || /\.(gz|br)$/.test(name)) continue;
  const raw = readFileSync(file);
  const packed = gzipSync(raw, { level: 9 }).length;
  site += packed;
  console.log(`${name}: ${raw.length} bytes, ${packed} gzipped`);
}
figure('web.site_gzip_bytes', site, 1500000);

// CPU seconds so far of a process and all its descendants (Linux /proc).
const ticksPerSecond = 100;
function treeCpuSeconds(root) {
  const parent = new Map(), cpu = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(fields[1]));
      cpu.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch {}
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

await withSite(siteDir, async (browser, url) => {
  const firstFrames = [];
  for (let i = 0; i < 3; i++) {
    const { page } = await openGame(browser, url);
    await until(page, () => window.riddleCastle && window.riddleCastle.firstFrameMs !== null,
      'the first frame', 60000);
    firstFrames.push(await page.evaluate(() => window.riddleCastle.firstFrameMs));
    await page.close();
  }
  firstFrames.sort((a, b) => a - b);
  console.log(`first frame after ${firstFrames.map((t) => t.toFixed(0)).join(', ')} ms`);
  figure('web.first_frame_ms', Math.round(firstFrames[1]), 2000);

  const { page } = await openGame(browser, url);
  await until(page, () => window.riddleCastle && window.riddleCastle.keyWaits >= 1, 'the menu',
    60000);
  await sleep(2000);
  const root = browser.process().pid;
  const seconds = 10, before = treeCpuSeconds(root), started = Date.now();
  await sleep(seconds * 1000);
  const used = treeCpuSeconds(root) - before, wall = (Date.now() - started) / 1000;
  figure('web.menu_cpu_percent_of_a_core', Number(((100 * used) / wall).toFixed(1)), 10);

  await page.keyboard.press('Digit1');
  await until(page, () => window.riddleCastle.audio.played > 0, 'the story\'s music', 10000);
  await sleep(2000);
  const underruns = () => page.evaluate(() => window.riddleCastle.audio.underruns);
  const u0 = await underruns();
  await sleep(60000);
  const audio = await page.evaluate(() => window.riddleCastle.audio);
  console.log(`story: ${JSON.stringify(audio)}`);
  figure('web.story_underruns_per_minute', audio.underruns - u0, 0);
  await page.close();
});
console.log('');
for (const line of figures) console.log(line);
