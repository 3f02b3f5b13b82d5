// A static file server for the web build, on this machine's loopback address
// only, sending the two headers that let a page share memory between threads.
//   node tools/web_server.mjs FOLDER [PORT [PAGE]]
// PORT 0, the default, picks a free one; it prints the address of PAGE (the
// folder's top by default) and serves until stopped (Ctrl-C).
// Imported, startServer does the same for the tests.
import { constants, createReadStream } from 'node:fs';
import { open, realpath, stat } from 'node:fs/promises';
import { createServer, maxHeaderSize } from 'node:http';
import { pipeline } from 'node:stream';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// The headers without which a browser gives the page no SharedArrayBuffer.
export const isolationHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

// What a browser shows for an address longer than the server takes, most
// often a long key script in the query string.
const tooLongPage = '<!doctype html><meta charset="utf-8"><title>Address too long</title>\n' +
  `<p>This address is too long for this server: a request's line and headers may come to ${maxHeaderSize} ` +
  "bytes at most (Node's header limit, in tools/web_server.mjs), and this one's are longer.\n" +
  '<p>A long key script goes in a file served beside the page, named in the query string as ' +
  '<code>VGA_KEYS_URL=FILE</code> in place of <code>VGA_KEYS</code> (see the README, In a web browser).\n';

// The file under root that a request's path names, by the place it really
// lies (through any symbolic links), or null for one that does not lie under
// root or does not exist.
async function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return null;
  }
  const file = await realpath(join(root, path)).catch(() => null);
  return file && file.startsWith(root + sep) ? file : null;
}

// An error's status: a file that went away is not found, any other that
// cannot be read is the server's fault.
function statusOf(error) {
  return error.code === 'ENOENT' || error.code === 'ENOTDIR' || error.code === 'ELOOP' ? 404 : 500;
}

// A folder that is not there or not a folder throws, with the reason.
async function servedFolder(root) {
  const found = await stat(root).catch(error => {
    throw new Error(`cannot serve ${root}: ${error.code === 'ENOENT' ? 'no such folder' : error.code}`);
  });
  if (!found.isDirectory()) throw new Error(`cannot serve ${root}: not a folder`);
  return realpath(root);
}

// isolate false leaves the two headers out, as a host that cannot send them does.
export async function startServer({ root, port = 0, host = '127.0.0.1', isolate = true }) {
  const folder = await servedFolder(resolve(root));
  const server = createServer(async (request, response) => {
    const headers = { ...(isolate ? isolationHeaders : {}), 'Cache-Control': 'no-cache' };
    const fail = (status, text) => response.writeHead(status, { ...headers, 'Content-Type': 'text/plain' }).end(text);
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, headers).end();
      return;
    }
    const file = await fileFor(folder, request.url);
    // Opened once, the file is read whole even if it is removed meanwhile; a
    // named pipe opens at once, and is no file.
    const flags = constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK;
    const handle = file && (await open(file, flags).catch(error => error));
    if (!handle || handle instanceof Error) {
      const status = handle ? statusOf(handle) : 404;
      fail(status, status === 404 ? 'not found\n' : 'cannot read\n');
      return;
    }
    let found;
    try {
      found = await handle.stat();
    } catch {
      await handle.close();
      fail(500, 'cannot read\n');
      return;
    }
    if (!found.isFile()) {
      await handle.close();
      fail(404, 'not found\n');
      return;
    }
    response.writeHead(200, {
      ...headers,
      'Content-Type': contentTypes[extname(file)] || 'application/octet-stream',
      'Content-Length': found.size,
    });
    if (request.method === 'HEAD') {
      await handle.close();
      response.end();
      return;
    }
    // A read that fails once the headers are out can only cut the response
    // short; a response cut short by the browser closes the file.
    pipeline(createReadStream(null, { fd: handle }), response, () => {});
  });
  server.on('clientError', (error, socket) => {
    if (!socket.writable) return;
    if (error.code === 'HPE_HEADER_OVERFLOW') {
      socket.end('HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/html; charset=utf-8\r\n' +
                 `Content-Length: ${Buffer.byteLength(tooLongPage)}\r\nConnection: close\r\n\r\n${tooLongPage}`);
    } else {
      socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolvePromise({
        url: `http://${host}:${address.port}/`,
        // A browser keeps idle connections open, which would hold the close up.
        close: () => new Promise(done => {
          server.close(done);
          server.closeAllConnections();
        }),
      });
    });
  });
}

// Why the server could not start, in a line.
function reasonOf(error, port) {
  if (error.code === 'EADDRINUSE') return `port ${port} is in use`;
  if (error.code === 'EACCES') return `port ${port} needs privileges this user does not have`;
  return error.message;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const usage = 'usage: node tools/web_server.mjs FOLDER [PORT [PAGE]]';
  const [root, port = '0', page = ''] = process.argv.slice(2);
  if (root === '--help') {
    console.log(`${usage}\nServes FOLDER on 127.0.0.1 at PORT (0, the default, picks a free one) and prints ` +
                'the address of PAGE;\nCtrl-C stops it.');
    process.exit(0);
  }
  if (!root || process.argv.length > 5) {
    console.error(usage);
    process.exit(2);
  }
  if (!/^\d+$/.test(port) || Number(port) > 65535) {
    console.error(`tools/web_server.mjs: not a port number (0 to 65535): ${port}`);
    process.exit(2);
  }
  try {
    const { url } = await startServer({ root, port: Number(port) });
    console.log(`${url}${page}`);
    console.error('Serving until Ctrl-C stops it.');
  } catch (error) {
    console.error(`tools/web_server.mjs: ${reasonOf(error, port)}`);
    process.exit(2);
  }
}
