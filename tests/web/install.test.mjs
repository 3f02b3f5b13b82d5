// The web build installed (cmake --install) into a prefix of its own, with a
// space in its path: its runner answers --help and serves the pages from
// there, started from another folder, and a program runs to its end in them.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { scratchFolder, startBrowser, waitForEnd, webBin } from './support.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

test('the installed runner serves the pages from any folder', { timeout: 120000 }, async () => {
  const prefix = scratchFolder('installed prefix');
  const install = spawnSync('cmake', ['--install', dirname(webBin), '--prefix', prefix], { encoding: 'utf8' });
  assert.equal(install.status, 0, install.stderr);

  const help = spawnSync(join(prefix, 'bin', 'vga-run-web'), ['--help'], { encoding: 'utf8' });
  assert.equal(help.status, 0, help.stderr);
  assert.match(help.stdout, /picshow\|facepair\|effects \[PORT\]/);

  const elsewhere = scratchFolder('elsewhere');
  const runner = spawn(join(prefix, 'bin', 'vga-run-web'), ['facepair', '0'], { cwd: elsewhere });
  try {
    const [address] = await once(createInterface({ input: runner.stdout }), 'line');
    assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/facepair\.html$/);
    const page = await session.browser.newPage();
    await page.goto(`${address}?${new URLSearchParams({ VGA_DISPLAY: 'none', VGA_KEYS: 'esc x' })}`);
    const end = await waitForEnd(page);
    assert.equal(end.status, '0', end.messages);
    await page.close();
  } finally {
    runner.kill();
    rmSync(prefix, { recursive: true, force: true });
    rmSync(elsewhere, { recursive: true, force: true });
  }
});
