// A loopback proxy in front of the stand-in that lets through only requests without an
// Origin header. The host's own requests (libcurl) carry none; every request the page sends
// by itself from app://localhost does (cross-origin, and the preflight of a JSON body), and
// is refused with a 403 without CORS headers, so the page's fetch fails. An interface built
// for this proxy can only reach the stand-in through the host.
import { createServer, request } from "node:http";

export async function startOriginGuard(targetUrl) {
  const target = new URL(targetUrl);
  const passed = [];
  const refused = [];
  const server = createServer((req, res) => {
    const line = `${req.method} ${req.url}`;
    if (req.headers.origin !== undefined) {
      refused.push(`${line} (Origin: ${req.headers.origin})`);
      res
        .writeHead(403, { "Content-Type": "text/plain" })
        .end("only the host may ask");
      return;
    }
    passed.push(line);
    // One connection per request: an idle kept-alive one would hold a stand-in thread.
    const headers = { ...req.headers };
    delete headers.connection;
    delete headers["keep-alive"];
    const upstream = request(
      {
        host: target.hostname,
        port: target.port,
        method: req.method,
        path: req.url,
        headers,
        agent: false,
      },
      (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      },
    );
    upstream.on("error", () => res.destroy());
    // An event stream ends when its client goes: the stand-in must see that too.
    res.on("close", () => {
      if (!res.writableFinished) upstream.destroy();
    });
    req.pipe(upstream);
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  return {
    baseUrl: `http://127.0.0.1:${server.address().port}`,
    /** "METHOD /path" of every request let through, in order. */
    passed,
    /** The requests refused for carrying an Origin header. */
    refused,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
