// Debian's Chromium, headless, driven through puppeteer-core (which never downloads a browser),
// with the site served on 127.0.0.1. withSite closes the browser and the server whatever happens.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer, { KnownDevices } from 'puppeteer-core';

import { serve } from '../../scripts/serve-site.mjs';

export const chromiumPath = process.env.RC_CHROMIUM || '/usr/bin/chromium';

export async function withSite(siteDir, work) {
  const profile = mkdtempSync(join(tmpdir(), 'rc-chromium-'));
  const { server, url } = await serve(siteDir);
  let browser = null;
  try {
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox cannot start as root; nobody else needs it off.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: chromiumPath,
      headless: true,
      args,
      protocolTimeout: 240000,
    });
    return await work(browser, url);
  } finally {
    if (browser) await browser.close().catch(() => browser.process()?.kill('SIGKILL'));
    server.closeAllConnections?.();
    await new Promise((done) => server.close(done));
    rmSync(profile, { recursive: true, force: true });
  }
}

// A fresh page of the site (a fresh machine: the page makes it once), with its errors collected;
// with device (a name of puppeteer's KnownDevices, 'Pixel 5'), on that device's screen and touch.
export async function openGame(browser, url, device = null) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (device) await page.emulate(KnownDevices[device]);
  await page.goto(url);
  return { page, errors };
}

// The page read as a page script would read it. Puppeteer's own evaluations count as a user
// gesture, which would let the page start its sound; these go through the DevTools protocol
// without one.
export async function withoutGesture(page) {
  const cdp = await page.createCDPSession();
  const read = async (expression) => {
    const r = await cdp.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: false, userGesture: false });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  };
  const state = () => read('JSON.stringify({ ...window.riddleCastle, keyWaitPixels: undefined })');
  // Polls expression until it is true.
  const until = async (expression, what, timeoutMs) => {
    const end = Date.now() + timeoutMs;
    while (!(await read(expression))) {
      if (Date.now() > end) {
        throw new Error(`${what}: not within ${timeoutMs / 1000} s (${await state()})`);
      }
      await new Promise((done) => setTimeout(done, 50));
    }
  };
  return { read, until, state };
}

// Waits until test (run in the page, with args) passes; the page's state is in
// window.riddleCastle once page.js has run.
export async function until(page, test, what, timeoutMs, ...args) {
  try {
    await page.waitForFunction(test, { timeout: timeoutMs, polling: 50 }, ...args);
  } catch (e) {
    const state = await page.evaluate(() => {
      const s = window.riddleCastle;
      return s ? JSON.stringify({ ...s, keyWaitPixels: undefined }) : 'no page state';
    }).catch(() => 'page gone');
    throw new Error(`${what}: not within ${timeoutMs / 1000} s (${state})`);
  }
}
