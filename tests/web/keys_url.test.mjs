// A key script too long for an address (a request's line and headers are
// 16 KB at most on the page's server) comes from a file the page fetches,
// named by VGA_KEYS_URL, and runs as it does natively from VGA_KEYS.
import assert from 'node:assert/strict';
import { rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { openProgram, readPageFile, runNative, startBrowser, waitForEnd, webBin } from './support.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

// About 4,000 tokens, whose last few alone move the portrait and dump the screen.
const script = ['a', ...Array(3995).fill('idle:1'), 'down', 'dump:long.dump', 'esc', 'x'].join(' ');
const scriptFile = `long-script-${process.pid}.keys`;

test('a key script of 4,000 tokens is too long for the address, and says so', { timeout: 60000 }, async () => {
  assert.ok(encodeURIComponent(script).length > 16384);
  const page = await session.browser.newPage();
  try {
    const response = await page.goto(`${session.url}picshow.html?VGA_DISPLAY=none&VGA_KEYS=${encodeURIComponent(script)}`);
    assert.equal(response.status(), 431);
    const text = await page.evaluate(() => document.body.innerText);
    assert.match(text, /address is too long for this server: a request's line and headers may come to 16384 bytes/);
    assert.match(text, /VGA_KEYS_URL=FILE/);
  } finally {
    await page.close();
  }
});

test('the same script from a file the page fetches runs as natively', { timeout: 120000 }, async () => {
  // A fixed time seeds picshow's generator alike in both.
  const native = runNative('picshow', { VGA_KEYS: script, VGA_TIME: '0' });
  writeFileSync(join(webBin, scriptFile), script);
  const page = await openProgram(session, 'picshow', { VGA_DISPLAY: 'none', VGA_TIME: '0', VGA_KEYS_URL: scriptFile });
  try {
    const end = await waitForEnd(page);
    assert.equal(end.status, String(native.status));
    assert.equal(end.messages, native.stderr.replace(/\n$/, ''));
    assert.ok((await readPageFile(page, 'long.dump')).equals(native.file('long.dump')));
  } finally {
    await page.close();
    native.remove();
    rmSync(join(webBin, scriptFile), { force: true });
  }
});

// What keeps the page from fetching a script ends it as a bad setting ends a run: one line, status 2.
const refusals = [
  { name: 'a file that is not there', settings: { VGA_KEYS_URL: 'no-such.keys' },
    line: "VGA_KEYS_URL: cannot fetch 'no-such.keys': 404 Not Found" },
  { name: 'a script in the address as well', settings: { VGA_KEYS_URL: 'no-such.keys', VGA_KEYS: 'esc' },
    line: 'VGA_KEYS_URL: a key script is given in the address too; give it one way' },
  { name: 'an option with a script as well', settings: { VGA_KEYS_URL: 'no-such.keys', '--keys': 'esc' },
    line: 'VGA_KEYS_URL: a key script is given in the address too; give it one way' },
  { name: 'an address that is none', settings: { VGA_KEYS_URL: 'http://[' },
    line: "VGA_KEYS_URL: 'http://[' is not a file on this page's server" },
];
for (const { name, settings, line } of refusals) {
  test(`VGA_KEYS_URL with ${name} is one line and status 2`, { timeout: 60000 }, async () => {
    const page = await openProgram(session, 'picshow', { VGA_DISPLAY: 'none', ...settings });
    try {
      assert.deepEqual(await waitForEnd(page),
                       { status: '2', statusLine: 'picshow ended with status 2.', messages: line });
    } finally {
      await page.close();
    }
  });
}

// A link to the page may name a script on any site; the page fetches only from
// its own server, even from one that lets every site fetch its files.
test('VGA_KEYS_URL on another server is not fetched, one line and status 2', { timeout: 60000 }, async () => {
  let requests = 0;
  const other = createServer((request, response) => {
    ++requests;
    response.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Cross-Origin-Resource-Policy': 'cross-origin' })
      .end('esc x');
  });
  await new Promise(listening => other.listen(0, '127.0.0.1', listening));
  const elsewhere = `http://127.0.0.1:${other.address().port}/moves.keys`;
  const page = await openProgram(session, 'picshow', { VGA_DISPLAY: 'none', VGA_KEYS_URL: elsewhere });
  try {
    assert.deepEqual(await waitForEnd(page), { status: '2', statusLine: 'picshow ended with status 2.',
                                               messages: `VGA_KEYS_URL: '${elsewhere}' is not a file on this page's server` });
    assert.equal(requests, 0);
  } finally {
    await page.close();
    other.closeAllConnections();
    await new Promise(closed => other.close(closed));
  }
});
