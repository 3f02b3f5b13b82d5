// The web build installed (cmake --install) into a prefix of its own, with a
// space in its path: its runner serves the pages from there, started from
// another folder, and a program runs to its end in them; its usage and messages
// give the name it is installed as.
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

test('the installed runner serves the pages from any folder, and names itself', { timeout: 120000 }, async () => {
  const prefix = scratchFolder('installed prefix');
  const install = spawnSync('cmake', ['--install', dirname(webBin), '--prefix', prefix], { encoding: 'utf8' });
  assert.equal(install.status, 0, install.stderr);

  const elsewhere = scratchFolder('elsewhere');
  const installedRunner = join(prefix, 'bin', 'vga-run-web');
  const usage = 'usage: vga-run-web picshow|facepair|effects [PORT]\n';
  const answers = [
    { args: ['--help'], expected: { status: 0, stdout: usage, stderr: '' } },
    { args: ['pictures'], expected: { status: 2, stdout: '', stderr: usage } },
    { args: ['picshow', '80x'],
      expected: { status: 2, stdout: '', stderr: 'vga-run-web: not a port number (0 to 65535): 80x\n' } },
  ];
  for (const { args, expected } of answers) {
    const run = spawnSync(installedRunner, args, { cwd: elsewhere, encoding: 'utf8', timeout: 10000 });
    assert.deepEqual({ status: run.status, stdout: run.stdout, stderr: run.stderr }, expected, args.join(' '));
  }

  const runner = spawn(installedRunner, ['facepair', '0'], { cwd: elsewhere });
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
