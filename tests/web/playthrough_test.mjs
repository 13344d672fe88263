// A whole play-through on the virtual host, compiled twice: the native runner and the wasm build
// of the same runner under node must give the same exit status, game time, output and sound
// (the machine is deterministic, so any difference is a fault of the build).
//   node tests/web/playthrough_test.mjs NATIVE_RUNNER WASM_RUNNER_JS DATA_DIR SCRIPT
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [nativeRunner, wasmRunner, dataDir, scriptFile] = process.argv.slice(2);
if (!scriptFile) {
  console.error('usage: playthrough_test.mjs NATIVE_RUNNER WASM_RUNNER_JS DATA_DIR SCRIPT');
  process.exit(2);
}

const scratch = mkdtempSync(join(tmpdir(), 'rc-playthrough-'));
let failed = 0;
try {
  // The keys of the script; its shots are the native runner's business (the wasm one has no PNG
  // writer).
  const keys = readFileSync(scriptFile, 'utf8').split('\n')
    .filter((line) => !/^\s*(at\s+\d+\s+)?shot\b/.test(line)).join('\n');
  writeFileSync(join(scratch, 'keys.script'), keys);
  const run = (name, command, args) => {
    const wav = join(scratch, `${name}.wav`);
    const started = Date.now();
    const r = spawnSync(command, [...args, '--data', dataDir, '--script',
      join(scratch, 'keys.script'), '--wav', wav], { encoding: 'utf8', maxBuffer: 1 << 24 });
    if (r.error) throw r.error;
    const time = /game time: (\d+) ms/.exec(r.stderr);
    const sound = readFileSync(wav);
    return {
      status: r.status, gameMs: time ? Number(time[1]) : null, stdout: r.stdout,
      wavBytes: sound.length, wavSha256: createHash('sha256').update(sound).digest('hex'),
      hostMs: Date.now() - started,
    };
  };
  const native = run('native', nativeRunner, []);
  const wasm = run('wasm', process.execPath, [wasmRunner]);
  for (const what of ['status', 'gameMs', 'stdout', 'wavBytes', 'wavSha256']) {
    const same = native[what] === wasm[what];
    if (!same) failed++;
    console.log(`${same ? 'ok' : 'FAILED'}: ${what}: native ${JSON.stringify(native[what])}` +
      (same ? '' : `, wasm ${JSON.stringify(wasm[what])}`));
  }
  if (native.gameMs === null || native.wavBytes <= 44) {
    failed++;
    console.log('FAILED: the native run played nothing');
  }
  console.log(`  host time: native ${native.hostMs} ms, wasm under node ${wasm.hostMs} ms`);
  // Without a PNG writer the wasm runner refuses a script with shots before the program starts.
  writeFileSync(join(scratch, 'shots.script'), 'key 1\nshot menu\n');
  const shots = spawnSync(process.execPath, [wasmRunner, '--data', dataDir, '--script',
    join(scratch, 'shots.script')], { encoding: 'utf8' });
  const refused = shots.status === 2 && /script line 2: .*takes no shots/.test(shots.stderr);
  if (!refused) failed++;
  console.log(`${refused ? 'ok' : 'FAILED'}: shots refused by the wasm runner: status ` +
    `${shots.status}, ${JSON.stringify(shots.stderr)}`);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`play-through test: ${failed === 0 ? 1 : 0} passed, ${failed === 0 ? 0 : 1} failed`);
process.exit(failed === 0 ? 0 : 1);
