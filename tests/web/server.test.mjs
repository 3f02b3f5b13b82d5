// tools/web_server.mjs as tools/run-web.sh runs it: whatever the served folder
// holds or loses meanwhile, each request gets its answer and the server serves
// on; it serves nothing whose real place lies outside the folder; what keeps
// it from starting is one line and status 2.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, renameSync, rmSync, symlinkSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

const server = resolve(dirname(fileURLToPath(import.meta.url)), '../../tools/web_server.mjs');
const scratch = mkdtempSync(join(tmpdir(), 'vga-web-server-'));
const served = join(scratch, 'served');
const outside = join(scratch, 'outside');

// A file no one but root may read is read by root all the same: the server
// runs as nobody then, as a user without root would.
const asUser = process.getuid?.() === 0 ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'] : [];

function startCli(...args) {
  const child = spawn(asUser[0] ?? process.execPath, [...asUser.slice(1), ...(asUser.length ? [process.execPath] : []),
                                                    server, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stderrText = '';
  child.stderr.on('data', chunk => { child.stderrText += chunk; });
  return child;
}

let child;
let address;
before(async () => {
  mkdirSync(served, { recursive: true });
  mkdirSync(outside);
  chmodSync(scratch, 0o755);
  writeFileSync(join(served, 'page.html'), 'the page\n');
  writeFileSync(join(outside, 'secret.txt'), 'not to be served\n');
  writeFileSync(join(served, 'unreadable.txt'), 'no one may read this\n');
  chmodSync(join(served, 'unreadable.txt'), 0o000);
  symlinkSync('page.html', join(served, 'inside-link.html'));
  symlinkSync(join(outside, 'secret.txt'), join(served, 'outside-link.txt'));
  symlinkSync(outside, join(served, 'outside-folder'));
  symlinkSync(join(served, 'gone.txt'), join(served, 'dangling-link.txt'));
  spawnSync('mkfifo', [join(served, 'pipe.txt')]);
  child = startCli(served, '0', 'page.html');
  address = await new Promise((done, fail) => {
    child.stdout.once('data', chunk => done(String(chunk).trim()));
    child.once('exit', status => fail(new Error(`the server ended with ${status}: ${child.stderrText}`)));
  });
});
after(() => {
  child?.kill();
  rmSync(scratch, { recursive: true, force: true });
});

async function get(path) {
  const response = await fetch(new URL(path, address), { signal: AbortSignal.timeout(10000) });
  return { status: response.status, body: await response.text() };
}

test('the server prints the page\'s address, and says how to stop it', { timeout: 30000 }, async () => {
  assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/page\.html$/);
  // Its standard error is a pipe of its own, which may reach here after the address.
  while (!child.stderrText.endsWith('\n')) await new Promise(done => child.stderr.once('data', done));
  assert.equal(child.stderrText, 'Serving until Ctrl-C stops it.\n');
});

const requests = [
  { path: '/page.html', status: 200, body: 'the page\n' },
  { path: '/inside-link.html', status: 200, body: 'the page\n' },
  { path: '/outside-link.txt', status: 404 },
  { path: '/outside-folder/secret.txt', status: 404 },
  { path: '/%2e%2e/outside/secret.txt', status: 404 },
  { path: '/dangling-link.txt', status: 404 },
  { path: '/missing.html', status: 404 },
  { path: '/pipe.txt', status: 404 },
  { path: '/unreadable.txt', status: 500 },
];
for (const { path, status, body } of requests) {
  test(`${path} is ${status}, and the server serves on`, { timeout: 30000 }, async () => {
    const answer = await get(path);
    assert.equal(answer.status, status);
    if (body !== undefined) assert.equal(answer.body, body);
    assert.doesNotMatch(answer.body, /not to be served/);
    assert.equal((await get('/page.html')).status, 200, child.stderrText);
  });
}

test('a file made and removed over and over while it is asked for is found or not, and the server serves on', { timeout: 60000 }, async () => {
  const file = join(served, 'flicker.js');
  let making = true;
  const churn = (async () => {
    while (making) {
      // Made whole under another name, as a build does, so that each one found is whole.
      writeFileSync(`${file}.part`, 'x'.repeat(65536));
      renameSync(`${file}.part`, file);
      await new Promise(done => setImmediate(done));
      unlinkSync(file);
    }
  })();
  const statuses = new Set();
  for (let round = 0; round < 100; ++round) {
    const answers = await Promise.all(Array.from({ length: 8 }, () => get('/flicker.js')));
    for (const answer of answers) {
      statuses.add(answer.status);
      if (answer.status === 200) assert.equal(answer.body.length, 65536);
    }
  }
  making = false;
  await churn;
  assert.deepEqual([...statuses].filter(status => status !== 200 && status !== 404), []);
  assert.equal((await get('/page.html')).status, 200, child.stderrText);
});

test('an address longer than the server takes is a page that says so, and where the limit is', { timeout: 30000 }, async () => {
  const keys = Array.from({ length: 4000 }, (_, index) => `idle:${index}`).join(' ');
  const answer = await get(`/page.html?VGA_KEYS=${encodeURIComponent(keys)}`);
  assert.equal(answer.status, 431);
  assert.match(answer.body, /address is too long/);
  assert.match(answer.body, /16384 bytes/);
  assert.match(answer.body, /VGA_KEYS_URL=FILE/);
  assert.equal((await get('/page.html')).status, 200, child.stderrText);
});

// Run to its end: what it printed and how it ended.
function runCli(...args) {
  const run = spawnSync(process.execPath, [server, ...args], { encoding: 'utf8', timeout: 10000 });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

test('what keeps the server from starting is one line and status 2', { timeout: 120000 }, async () => {
  const port = new URL(address).port;
  const cases = [
    { args: [served, port], line: `tools/web_server.mjs: port ${port} is in use` },
    { args: [served, '65536'], line: 'tools/web_server.mjs: not a port number (0 to 65535): 65536' },
    { args: [served, 'eighty'], line: 'tools/web_server.mjs: not a port number (0 to 65535): eighty' },
    { args: [join(scratch, 'no-such-folder')], line: `tools/web_server.mjs: cannot serve ${join(scratch, 'no-such-folder')}: no such folder` },
    { args: [join(served, 'page.html')], line: `tools/web_server.mjs: cannot serve ${join(served, 'page.html')}: not a folder` },
    { args: [], line: 'usage: node tools/web_server.mjs FOLDER [PORT [PAGE]]' },
  ];
  for (const { args, line } of cases) {
    const run = runCli(...args);
    assert.deepEqual(run, { status: 2, stdout: '', stderr: `${line}\n` }, args.join(' '));
  }
});

test('tools/run-web.sh takes a port out of range as one line and status 2, before it builds', () => {
  const runWeb = resolve(dirname(server), 'run-web.sh');
  for (const port of ['65536', '99999999999999999999', '80x']) {
    const run = spawnSync(runWeb, ['picshow', port], { encoding: 'utf8', timeout: 10000 });
    assert.deepEqual({ status: run.status, stdout: run.stdout, stderr: run.stderr },
                     { status: 2, stdout: '', stderr: `tools/run-web.sh: not a port number (0 to 65535): ${port}\n` });
  }
});

test('--help is the usage, status 0', () => {
  const run = runCli('--help');
  assert.equal(run.status, 0);
  assert.match(run.stdout, /^usage: node tools\/web_server\.mjs FOLDER \[PORT \[PAGE\]\]\n/);
});
