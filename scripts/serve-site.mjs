#!/usr/bin/env node
// Serves a directory on 127.0.0.1 for a look at the site: scripts/serve-site.mjs DIR [PORT]
// (PORT 0 picks a free one). The first line on standard output is the address. A file with a
// brotli (NAME.br) or gzip (NAME.gz) copy beside it goes out as that copy to a browser that
// accepts it, as the build makes them. Also imported by the browser tests, which serve the site
// the same way.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// The copies, by preference, with the name of the encoding in Accept-Encoding.
const encodings = [['br', '.br'], ['gzip', '.gz']];

// The file's size and modification time, or null when it is not a file.
function fileStat(file) {
  try {
    const st = statSync(file);
    return st.isFile() ? st : null;
  } catch {
    return null;
  }
}

// The encodings that an Accept-Encoding header accepts (with no q=0).
function accepted(header) {
  const names = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name);
  }
  return names;
}

// Resolves with the listening server and its address.
export function serve(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    const st = file.startsWith(root + sep) ? fileStat(file) : null;
    if (!st || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    };
    let sent = file, size = st.size, tag = `${st.size}-${Math.floor(st.mtimeMs)}`;
    const accepts = accepted(req.headers['accept-encoding']);
    for (const [name, suffix] of encodings) {
      const copy = fileStat(file + suffix);
      if (!copy || copy.mtimeMs < st.mtimeMs) continue;  // an older copy is not of this file
      headers.Vary = 'Accept-Encoding';  // the answer depends on it once a copy exists
      if (accepts.has(name) && !headers['Content-Encoding']) {
        headers['Content-Encoding'] = name;
        sent = file + suffix;
        size = copy.size;
        tag = `${copy.size}-${Math.floor(copy.mtimeMs)}-${name}`;
      }
    }
    // Revalidation (no-cache) then costs a round trip, not the file.
    headers.ETag = `"${tag}"`;
    if (req.headers['if-none-match'] === headers.ETag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else createReadStream(sent).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () =>
      ok({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: scripts/serve-site.mjs DIR [PORT]');
    process.exit(2);
  }
  const { url } = await serve(dir, Number(port || 8000));
  console.log(`serving ${dir} at ${url} (Ctrl+C stops)`);
}
