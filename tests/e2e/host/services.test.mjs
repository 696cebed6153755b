// The host's native services from the real page: HTTP without CORS limits,
// downloads, file checks, the folder chooser's seam, and the event stream
// relayed from the stand-in.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { existsSync, readFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { Driver, tempDir, sleep } from "./lib/webdriver.mjs";
import { startStandIn } from "../lib/standIn.mjs";

const data = tempDir();
const downloads = join(data.path, "descargas");
const workbook = Buffer.from(
  "PK\u0003\u0004 not really a workbook, but bytes all the same",
);
let driver;
let standIn;
let files;
let filesBase;

before(async () => {
  mkdirSync(downloads);
  standIn = await startStandIn({ args: ["--keepalive-interval", "1"] });
  files = createServer((req, res) => {
    if (req.url === "/Ventas.xlsx") {
      res.writeHead(200, { "Content-Type": "application/octet-stream" });
      res.end(workbook);
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => files.listen(0, "127.0.0.1", r));
  filesBase = `http://127.0.0.1:${files.address().port}`;
  driver = await Driver.start({
    env: { XDG_DATA_HOME: join(data.path, "home") },
  });
});

after(async () => {
  driver?.stop();
  await standIn?.stop();
  files?.close();
  data.remove();
});

test("HttpRequest reaches the stand-in without CORS and speaks only http(s)", async () => {
  const s = await driver.open();
  try {
    const login = await s.run(
      `return window.webshell.call("virelant.App.HttpRequest", {
         method: "POST", url: arguments[0] + "/auth/login", headers: {},
         body: JSON.stringify({ userName: "@ana", password: "virelant-demo" }) });`,
      standIn.baseUrl,
    );
    assert.equal(login.value.status, 200);
    assert.ok(
      login.value.headers["X-Refresh-Token"],
      "refresh token header under its canonical name",
    );
    assert.ok(JSON.parse(login.value.body).sessionData.accessToken);

    const refused = await s.run(
      `return window.webshell.call("virelant.App.HttpRequest", { method: "POST", url: arguments[0] + "/auth/login",
         headers: {}, body: JSON.stringify({ userName: "@ana", password: "wrong" }) });`,
      standIn.baseUrl,
    );
    assert.equal(
      refused.value.status,
      401,
      "an error status is a normal answer",
    );

    const file = await s.run(
      `return window.webshell.call("virelant.App.HttpRequest", { method: "GET", url: "file:///etc/passwd", headers: {}, body: "" });`,
    );
    assert.match(file.error, /unsupported protocol/);
  } finally {
    await s.close();
  }
});

test("DownloadFile saves into the chosen folder without replacing, and the chooser seam answers", async () => {
  const s = await driver.open();
  try {
    const chosen = await s.run(
      `
      await window.webshell.call("webshell.automation.setFolderChoice", arguments[0]);
      const folder = await window.webshell.call("virelant.App.SelectDirectory", "Elegir carpeta");
      await window.webshell.call("webshell.automation.setFolderChoice", null);
      const cancelled = await window.webshell.call("virelant.App.SelectDirectory", "Elegir carpeta");
      return { folder, cancelled };`,
      downloads,
    );
    assert.deepEqual(chosen.value, { folder: downloads, cancelled: "" });

    const saved = await s.run(
      `
      const req = { url: arguments[0] + "/Ventas.xlsx", directory: arguments[1], fileName: "Ventas.xlsx" };
      const first = await window.webshell.call("virelant.App.DownloadFile", req);
      const second = await window.webshell.call("virelant.App.DownloadFile", req);
      const exists = await window.webshell.call("virelant.App.FileExists", second.path);
      const folderIsNoFile = await window.webshell.call("virelant.App.FileExists", arguments[1]);
      return { first, second, exists, folderIsNoFile };`,
      filesBase,
      downloads,
    );
    assert.deepEqual(saved.value.first, {
      path: join(downloads, "Ventas.xlsx"),
      bytes: workbook.length,
    });
    assert.deepEqual(saved.value.second, {
      path: join(downloads, "Ventas (1).xlsx"),
      bytes: workbook.length,
    });
    assert.equal(saved.value.exists, true);
    assert.equal(saved.value.folderIsNoFile, false);
    assert.deepEqual(
      readFileSync(join(downloads, "Ventas (1).xlsx")),
      workbook,
    );

    const missing = await s.run(
      `return window.webshell.call("virelant.App.DownloadFile", { url: arguments[0] + "/nope.xlsx", directory: arguments[1], fileName: "nope.xlsx" });`,
      filesBase,
      downloads,
    );
    assert.deepEqual(missing, { error: "download: unexpected status 404" });
    assert.equal(existsSync(join(downloads, "nope.xlsx")), false);
  } finally {
    await s.close();
  }
});

test("the event stream relays events, reports refusal, and ends with the window", async () => {
  const { accessToken } = await standIn.control("POST", "/token", {
    userName: "@ana",
  });
  const s = await driver.open();
  try {
    // Opens the host's stream from the page, forgetting the events heard before.
    const openStream = (url) =>
      s.run(
        `window.__seen = []; await window.webshell.call("virelant.App.SseHandler", arguments[0], arguments[1]); return null;`,
        accessToken,
        url,
      );
    const statusHeard = (state) =>
      s.waitFor(
        `return window.__seen.some(([n, d]) => n === "sse:status" && d === ${JSON.stringify(state)});`,
      );
    await s.run(`
      for (const name of ["sse:status", "sse:unauthorized", "sse:ping"]) {
        window.webshell.on(name, (data) => window.__seen.push([name, data]));
      }
      return null;`);
    // Trailing slashes and blanks of the base address do not matter.
    await openStream(standIn.baseUrl + "//  ");
    await statusHeard("connected");

    await standIn.control("POST", "/sse/publish", {
      userName: "@ana",
      event: "ping",
      data: { a: 1, text: "ñandú" },
    });
    const ping = await s.waitFor(
      `return window.__seen.find(([n]) => n === "sse:ping") ?? null;`,
    );
    assert.deepEqual(JSON.parse(ping[1]), { a: 1, text: "ñandú" });

    // A refused stream: the page hears "sse:unauthorized" and the state.
    await standIn.control("POST", "/sse/next-status", { status: 401 });
    await openStream(standIn.baseUrl);
    await statusHeard("unauthorized");
    const seen = await s.run(`return window.__seen;`);
    assert.ok(
      seen.value.some(([n, d]) => n === "sse:unauthorized" && d === ""),
      JSON.stringify(seen.value),
    );

    // Open a good stream again, then close the window: the stand-in sees it end.
    await openStream(standIn.baseUrl);
    await statusHeard("connected");
    // Replaced streams were closed by the host; the stand-in notices a
    // departed client within a moment, so wait for exactly one to remain.
    const openStreams = async (want, why) => {
      const deadline = Date.now() + 10_000;
      while ((await standIn.control("GET", "/sse")).open !== want) {
        assert.ok(Date.now() < deadline, why);
        await sleep(100);
      }
    };
    await openStreams(1, "a replaced stream stayed open");
    await s.quitFromPage();
    await openStreams(0, "the stream stayed open after the window closed");
  } finally {
    await s.close();
  }
});
