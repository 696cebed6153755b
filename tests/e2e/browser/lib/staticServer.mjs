// Serves a built interface the way the packed host does: files by path, and index.html for
// any other path so the router can take it (reloads of "/dashboards" must work).
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".woff2": "font/woff2",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".json": "application/json",
};

export async function startStaticServer(root) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const file = normalize(join(root, path));
    const inside = file.startsWith(root.endsWith(sep) ? root : root + sep);
    let body = null;
    let type = TYPES[".html"];
    if (inside && extname(file) !== "") {
      body = await readFile(file).catch(() => null);
      type = TYPES[extname(file)] ?? "application/octet-stream";
      if (body === null) {
        res.writeHead(404).end();
        return;
      }
    } else {
      body = await readFile(join(root, "index.html")).catch(() => null);
    }
    if (body === null) {
      res.writeHead(503).end("the interface is not built yet");
      return;
    }
    res.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" }).end(body);
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
