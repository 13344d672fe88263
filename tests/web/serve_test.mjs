// make serve's server (scripts/serve-site.mjs) on the built site: each file as the browser asked
// for it (brotli, gzip or none, by Accept-Encoding), with its own Content-Type, Vary where a copy
// exists, a body that decodes to the file's bytes, and 304 for a revalidation that matches.
//   node tests/web/serve_test.mjs SITE_DIR
import { readFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { serve } from '../../scripts/serve-site.mjs';

const siteDir = process.argv[2];
if (!siteDir) {
  console.error('usage: serve_test.mjs SITE_DIR');
  process.exit(2);
}

const get = (url, headers) => new Promise((ok, fail) => {
  request(url, { headers }, (res) => {
    const chunks = [];
    res.on('data', (c) => chunks.push(c));
    res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
  }).on('error', fail).end();
});
const decode = { br: brotliDecompressSync, gzip: gunzipSync, none: (b) => b };

// path, Accept-Encoding, the encoding expected, the Content-Type expected
const cases = [
  ['riddle-castle.data', 'gzip, deflate, br', 'br', 'application/octet-stream'],
  ['riddle-castle.wasm', 'gzip, deflate', 'gzip', 'application/wasm'],
  ['riddle-castle.js', 'br;q=0, gzip', 'gzip', 'text/javascript; charset=utf-8'],
  ['', 'br', 'br', 'text/html; charset=utf-8'],
  ['manifest.webmanifest', '', 'none', 'application/manifest+json'],
  ['page.js', 'identity', 'none', 'text/javascript; charset=utf-8'],
  ['icon-192.png', 'br, gzip', 'none', 'image/png'],  // no copy: pictures are packed already
];
const { server, url } = await serve(siteDir);
let failed = 0;
try {
  for (const [path, accept, encoding, type] of cases) {
    const r = await get(url + path, { 'Accept-Encoding': accept });
    const file = readFileSync(join(siteDir, path || 'index.html'));
    const problems = [];
    if (r.status !== 200) problems.push(`status ${r.status}`);
    if ((r.headers['content-encoding'] || 'none') !== encoding) {
      problems.push(`encoding ${r.headers['content-encoding']}`);
    }
    if (r.headers['content-type'] !== type) problems.push(`type ${r.headers['content-type']}`);
    const copies = !path.endsWith('.png');
    if ((r.headers.vary === 'Accept-Encoding') !== copies) problems.push(`Vary ${r.headers.vary}`);
    if (Number(r.headers['content-length']) !== r.body.length) problems.push('a wrong length');
    if (!decode[encoding](r.body).equals(file)) problems.push('a body that is not the file');
    const again = await get(url + path, { 'Accept-Encoding': accept, 'If-None-Match': r.headers.etag });
    if (again.status !== 304 || again.body.length) problems.push(`revalidated: ${again.status}`);
    const name = `/${path} with "${accept}"`;
    if (problems.length) {
      failed++;
      console.log(`FAILED: ${name}: ${problems.join(', ')}`);
    } else {
      console.log(`ok: ${name}: ${encoding}, ${r.body.length} of ${file.length} bytes`);
    }
  }
  for (const path of ['missing.js', '..%2f..%2fetc%2fpasswd']) {
    const r = await get(url + path, {});
    if (r.status !== 404) {
      failed++;
      console.log(`FAILED: /${path}: status ${r.status}, expected 404`);
    }
  }
} finally {
  server.close();
}
console.log(`serve test: ${cases.length + 2 - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
