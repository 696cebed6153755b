// The host's services: download throughput against curl, and the delay from
// the stand-in publishing an event to the page's callback.
import { createServer } from "node:http";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Driver, tempDir } from "../tests/e2e/host/lib/webdriver.mjs";
import { startStandIn } from "../tests/e2e/lib/standIn.mjs";
import { median, percentile, sleep } from "./lib/process.mjs";

const SIZE = 200 * 1024 * 1024;

function serveBlob() {
  const chunk = Buffer.alloc(1024 * 1024, 7);
  const server = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": SIZE });
    let sent = 0;
    const pump = () => {
      while (sent < SIZE) {
        sent += chunk.length;
        if (!res.write(chunk)) return res.once("drain", pump);
      }
      res.end();
    };
    pump();
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

export async function run({ rounds = 3 } = {}) {
  const rows = [];
  const dir = tempDir("virelant-bench-services-");
  const server = await serveBlob();
  const url = `http://127.0.0.1:${server.address().port}/blob.bin`;
  const standIn = await startStandIn();
  const driver = await Driver.start({ env: { XDG_DATA_HOME: join(dir.path, "home") } });
  try {
    const s = await driver.open();
    try {
      const host = [];
      const curl = [];
      for (let i = 0; i < rounds; i++) {
        const t0 = process.hrtime.bigint();
        // Asynchronously: the file server runs on this very event loop.
        await promisify(execFile)("curl", ["-sS", "-o", join(dir.path, `curl-${i}.bin`), url]);
        curl.push(Number(process.hrtime.bigint() - t0) / 1e6);
        const out = await s.run(
          `const t = performance.now();
           const r = await window.webshell.call("virelant.App.DownloadFile", { url: arguments[0], directory: arguments[1], fileName: "blob.bin" });
           return { ms: performance.now() - t, bytes: r.bytes };`,
          url, dir.path);
        if (out.value.bytes !== SIZE) throw new Error(`download wrote ${out.value.bytes} bytes`);
        host.push(out.value.ms);
      }
      const mbps = (ms) => SIZE / 1024 / 1024 / (ms / 1000);
      const h = mbps(median(host));
      const c = mbps(median(curl));
      rows.push(["200 MB download, DownloadFile vs curl -o (median of 3)", `${h.toFixed(0)} MB/s`, `${c.toFixed(0)} MB/s`,
        `${(h / c).toFixed(2)} ×`, "≥ 0.9 ×"]);

      rows.push(...(await streamRows(s, standIn, "the packed interface's start page")));
    } finally {
      await s.close();
    }
    // The host's own relay, without the interface's work on the page's thread.
    const emptyDir = join(dir.path, "empty");
    mkdirSync(emptyDir);
    writeFileSync(join(emptyDir, "index.html"), "<!doctype html><html><body></body></html>");
    const empty = await driver.open({ args: ["--automation", `--assets-dir=${emptyDir}`] });
    try {
      rows.push(...(await streamRows(empty, standIn, "an empty page")));
    } finally {
      await empty.close();
    }
  } finally {
    driver.stop();
    await standIn.stop();
    server.close();
    dir.remove();
  }
  return rows;
}

// The stream's delays as the page sees them: events published one by one at a steady pace,
// then a burst. `page` names what the session shows, for the table.
async function streamRows(s, standIn, page) {
  const rows = [];
  const { accessToken } = await standIn.control("POST", "/token", { userName: "@ana" });
  await s.run(`
    window.__lat = []; window.__burst = { n: 0, ordered: true, last: 0 };
    window.webshell.on("sse:bench", (d) => { const e = JSON.parse(d); window.__lat.push(Date.now() - e.sentAt); });
    window.webshell.on("sse:burst", (d) => { const b = window.__burst; const e = JSON.parse(d);
      if (e.seq !== b.n) b.ordered = false; b.n++; b.last = Date.now(); });
    window.__connected = new Promise((resolve) => window.webshell.on("sse:status", (st) => st === "connected" && resolve()));
    await window.webshell.call("virelant.App.SseHandler", arguments[0], arguments[1]);
    await window.__connected;
    return null;`, accessToken, standIn.baseUrl);
  for (let i = 0; i < 1000; i++) {
    await standIn.control("POST", "/sse/publish", {
      userName: "@ana", event: "bench", data: { i, sentAt: performance.timeOrigin + performance.now() },
    });
    await sleep(5);
  }
  const lat = (await s.waitFor(`return window.__lat.length === 1000 ? window.__lat : null;`, { timeoutMs: 30_000 }));
  rows.push([`event delay, stand-in publish to page callback (1000 paced), ${page}`,
    `p50 ${percentile(lat, 50).toFixed(1)} ms, p99 ${percentile(lat, 99).toFixed(1)} ms`, "", "", "p99 < 5 ms"]);

  const t0 = Date.now();
  await standIn.control("POST", "/sse/publish", { userName: "@ana", event: "burst", data: { x: 1 }, repeat: 10000 });
  const burst = await s.waitFor(`return window.__burst.n === 10000 ? window.__burst : null;`, { timeoutMs: 30_000 });
  if (!burst.ordered) throw new Error("stream burst arrived out of order");
  rows.push([`10,000-event stream burst, publish to last callback, ${page}`, `${burst.last - t0} ms`, "",
    `in order`, "in order"]);
  return rows;
}
