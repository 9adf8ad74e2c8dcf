// A small static file server for the web build: node web/serve.mjs DIR [--host H]... [--port P]
// Serves DIR's files with their types (WebAssembly streams only as application/wasm), asks
// browsers to check for a newer file on each load, and never serves outside DIR.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8',
};

export function serve(root, {host = '127.0.0.1', port = 0} = {}) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(base, path.normalize(name));
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const root = args.shift();
  const hosts = [];
  let port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--host') hosts.push(args[++i]);
    else if (args[i] === '--port') port = Number(args[++i]);
  }
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve: no index.html in '${root}'`);
    process.exit(2);
  }
  for (const host of hosts.length ? hosts : ['127.0.0.1']) {
    const server = await serve(root, {host, port});
    const a = server.address();
    console.log(`serving ${root} at http://${a.family === 'IPv6' ? `[${a.address}]` : a.address}:${a.port}/`);
  }
}
