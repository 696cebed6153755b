// Self-update on the real program: a key pair made here, releases published with
// scripts/release and served on the loopback, and a copy of the built program in a folder
// of its own, which the update replaces (the build in out/ is never touched).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { screenshot, signIn } from "./lib/app.mjs";
import { automationArgs } from "./lib/interface.mjs";
import { programSetup } from "./lib/programSetup.mjs";
import {
  Driver,
  Session,
  programPath,
  repoRoot,
  sleep,
  tempDir,
} from "./lib/webdriver.mjs";

// The stand-in and an interface built for it, for the tests that sign in and use the pill.
const setup = programSetup();
const work = tempDir("virelant-update-");
const releaseTool = join(repoRoot, "scripts/release");
const keys = {
  private: join(work.path, "keys/signing.pem"),
  public: join(work.path, "keys/public.pem"),
};
const otherKey = join(work.path, "keys/other.pem");
let server;
let baseUrl;
// What the loopback server answers: the feed by name, and release files.
const served = { feeds: new Map(), files: new Map() };

const sha = (bytes) => createHash("sha256").update(bytes).digest("hex");

// The "new version": a program that records the processes it inherited as its children
// (the /proc stat line of each: zombies show state Z), then how it was started, and ends.
// Only shell built-ins run before the record, so no child of its own is listed. Padding
// after `exit` makes the file big enough for the download to report progress along the way.
const newProgram = Buffer.concat([
  Buffer.from(
    [
      "#!/bin/sh",
      "read -r kids < /proc/$$/task/$$/children",
      'for k in $kids; do read -r line < /proc/$k/stat && echo "$line"; done > "$VIRELANT_TEST_RESTART_MARKER.children"',
      `printf '%s\\n' "$$" "$@" > "$VIRELANT_TEST_RESTART_MARKER"`,
      "exit 0",
      "",
    ].join("\n"),
  ),
  Buffer.alloc(3 * 1024 * 1024, "#"),
]);

function release(args) {
  return execFileSync(releaseTool, args, { encoding: "utf8" });
}

/** Publishes `bytes` as `version` into the feed `name` with the given private key. */
function publish(
  name,
  version,
  bytes,
  { key = keys.private, fileName = `${name}-${version}` } = {},
) {
  const file = join(work.path, "files", fileName);
  mkdirSync(join(work.path, "files"), { recursive: true });
  writeFileSync(file, bytes);
  const feed = join(work.path, "feeds", `${name}.json`);
  release([
    "publish",
    "--feed",
    feed,
    "--version",
    version,
    "--artifact",
    file,
    "--url",
    `${baseUrl}/files/${fileName}`,
    "--notes",
    `Novedades de ${version}`,
    "--private-key",
    key,
  ]);
  served.files.set(fileName, readFileSync(file));
  served.feeds.set(name, readFileSync(feed, "utf8"));
  return JSON.parse(served.feeds.get(name));
}

before(async () => {
  server = createServer((req, res) => {
    const [, kind, name] = req.url.split("/");
    const body =
      kind === "feeds"
        ? served.feeds.get(name.replace(/\.json$/, ""))
        : served.files.get(name);
    if (body === undefined) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Length": Buffer.byteLength(body) });
    if (!name.startsWith("slow-")) {
      res.end(body);
      return;
    }
    // Slow files arrive in pieces, so the pill has a download to show.
    const pieces = 20;
    const step = Math.ceil(body.length / pieces);
    let at = 0;
    const timer = setInterval(() => {
      res.write(body.subarray(at, at + step));
      at += step;
      if (at >= body.length) {
        clearInterval(timer);
        res.end();
      }
    }, 200);
    res.on("close", () => clearInterval(timer));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  baseUrl = `http://127.0.0.1:${server.address().port}`;
  release([
    "keygen",
    "--private-key",
    keys.private,
    "--public-key",
    keys.public,
  ]);
  release([
    "keygen",
    "--private-key",
    otherKey,
    "--public-key",
    join(work.path, "keys/other-public.pem"),
  ]);
});

after(() => {
  server?.close();
  work.remove();
});

/**
 * Copies the built program into a folder of its own and starts the copy under WebDriver,
 * pointed at the feed `feedName` (none: the build's own settings) and `publicKey`.
 */
async function startCopy(
  name,
  { feedName, publicKey = keys.public, args = ["--automation"] } = {},
) {
  const folder = join(work.path, name);
  mkdirSync(folder, { recursive: true });
  const binary = join(folder, "virelant");
  // Written by the release when it starts; kept outside the program's folder.
  const marker = join(work.path, `${name}.restarted`);
  copyFileSync(programPath, binary);
  chmodSync(binary, 0o755);
  const env = {
    XDG_DATA_HOME: join(folder, "data"),
    VIRELANT_TEST_RESTART_MARKER: marker,
    VIRELANT_UPDATE_FEED: feedName ? `${baseUrl}/feeds/${feedName}.json` : "",
    VIRELANT_UPDATE_PUBLIC_KEY: publicKey ?? "",
    VIRELANT_UPDATE_VERSION: "",
  };
  const driver = await Driver.start({ env });
  try {
    const res = await fetch(`${driver.base}/session`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: { "webkitgtk:browserOptions": { binary, args } },
        },
      }),
      signal: AbortSignal.timeout(30_000),
    });
    const payload = await res.json();
    if (!res.ok)
      throw new Error(`cannot start the program: ${JSON.stringify(payload)}`);
    const session = new Session(driver, payload.value.sessionId);
    await session.waitFor(
      `return typeof window.webshell?.call === "function";`,
    );
    return {
      session,
      binary,
      folder,
      marker,
      originalSha: sha(readFileSync(programPath)),
      async close() {
        await session.close();
        driver.stop();
      },
    };
  } catch (error) {
    driver.stop();
    throw error;
  }
}

const call = (session, op) =>
  session.run(
    `return await window.webshell.call("virelant.UpdateService.${op}");`,
  );

test("a newer signed release is offered, downloaded with progress, installed and restarted into", async () => {
  const feed = publish("good", "0.1.1", newProgram);
  const artifact = feed.releases[0].platforms["linux-x86_64"];
  const program = await startCopy("good", { feedName: "good" });
  try {
    const { session, binary, folder, marker, originalSha } = program;
    assert.deepEqual(await call(session, "Version"), { value: "0.1.0" });
    assert.deepEqual(await call(session, "Enabled"), { value: true });
    assert.deepEqual(await call(session, "Check"), {
      value: {
        version: "0.1.1",
        notes: "Novedades de 0.1.1",
        size: newProgram.length,
      },
    });
    assert.equal(artifact.size, newProgram.length);

    await session.run(`
      window.__updater = [];
      for (const name of ["updater:progress", "updater:ready", "updater:error"])
        window.webshell.on(name, (data) => window.__updater.push([name, data]));
      return null;`);
    assert.deepEqual(await call(session, "Install"), { value: null });
    const events = await session.waitFor(
      `return window.__updater.some(([n]) => n === "updater:ready") && window.__updater;`,
    );
    const progress = events
      .filter(([n]) => n === "updater:progress")
      .map(([, d]) => d);
    assert.ok(progress.length >= 2, JSON.stringify(events.slice(0, 5)));
    assert.ok(progress.every((p) => p.total === newProgram.length));
    assert.ok(
      progress.some((p) => p.written > 0 && p.written < p.total),
      "no progress mid-way",
    );
    assert.deepEqual(progress.at(-1), {
      written: newProgram.length,
      total: newProgram.length,
    });
    assert.deepEqual(events.at(-1), ["updater:ready", {}]);
    assert.ok(!events.some(([n]) => n === "updater:error"));

    // The executable is the release's bytes; the one it replaced is kept beside it.
    assert.equal(sha(readFileSync(binary)), sha(newProgram));
    assert.equal(
      sha(readFileSync(join(folder, "virelant.previous"))),
      originalSha,
    );
    assert.deepEqual(
      readdirSync(folder)
        .filter((n) => n !== "data")
        .sort(),
      ["virelant", "virelant.previous"],
    );

    // Restart: the program ends and the installed executable starts with the same arguments.
    await session
      .run(
        `window.webshell.call("virelant.UpdateService.Restart"); return null;`,
      )
      .catch(() => null);
    const deadline = Date.now() + 20_000;
    while (!existsSync(marker) && Date.now() < deadline) await sleep(100);
    assert.ok(existsSync(marker), "the installed release did not start");
    const [, ...args] = readFileSync(marker, "utf8").trim().split("\n");
    assert.ok(args.includes("--automation"), args.join(" "));
    // Nothing of the old program (its web and network processes) stays behind under
    // the new image, not even as a zombie.
    assert.equal(
      readFileSync(`${marker}.children`, "utf8").trim(),
      "",
      "processes of the old program left as children of the new one",
    );
  } finally {
    await program.close();
  }
});

test("tampered, unsigned and older releases are refused and the executable stays as it was", async () => {
  const tampered = publish("tampered", "0.1.1", newProgram);
  served.files.set(
    "tampered-0.1.1",
    Buffer.concat([newProgram.subarray(0, -1), Buffer.from("!")]),
  );
  assert.equal(
    tampered.releases[0].platforms["linux-x86_64"].size,
    newProgram.length,
  );
  publish("foreign", "0.1.1", newProgram, { key: otherKey });
  const unsigned = publish("unsigned", "0.1.1", newProgram);
  delete unsigned.releases[0].platforms["linux-x86_64"].signature;
  served.feeds.set("unsigned", JSON.stringify(unsigned));
  publish("older", "0.0.9", newProgram);
  publish("older", "0.1.0", newProgram);

  const cases = [
    { feed: "tampered", check: "0.1.1", install: "does not verify" },
    { feed: "foreign", check: "0.1.1", install: "does not verify" },
    {
      feed: "unsigned",
      checkError: "updater: invalid feed: ",
      install: "updater: invalid feed: ",
    },
    {
      feed: "older",
      check: null,
      install: "updater: no newer version to install",
    },
  ];
  for (const c of cases) {
    const program = await startCopy(`refused-${c.feed}`, { feedName: c.feed });
    try {
      const { session, binary, folder, originalSha } = program;
      const checked = await call(session, "Check");
      if (c.checkError) {
        assert.ok(
          checked.error?.startsWith(c.checkError),
          `${c.feed}: ${JSON.stringify(checked)}`,
        );
      } else {
        assert.equal(checked.value?.version ?? null, c.check, c.feed);
      }
      const installed = await call(session, "Install");
      assert.ok(
        installed.error?.includes(c.install),
        `${c.feed}: ${JSON.stringify(installed)}`,
      );
      assert.ok(installed.error.startsWith("updater: "), installed.error);
      const restarted = await call(session, "Restart");
      assert.ok(
        restarted.error?.startsWith("updater: "),
        `${c.feed}: ${JSON.stringify(restarted)}`,
      );
      assert.equal(sha(readFileSync(binary)), originalSha, c.feed);
      assert.deepEqual(
        readdirSync(folder)
          .filter((n) => n !== "data")
          .sort(),
        ["virelant"],
        c.feed,
      );
    } finally {
      await program.close();
    }
  }
});

test("a program without the update key finds no updates and refuses to install", async () => {
  publish("nokey", "0.1.1", newProgram);
  const program = await startCopy("nokey", {
    feedName: "nokey",
    publicKey: null,
  });
  try {
    const { session, binary, folder, originalSha } = program;
    assert.deepEqual(await call(session, "Enabled"), { value: false });
    assert.deepEqual(await call(session, "Check"), { value: null });
    for (const op of ["Install", "Restart"]) {
      assert.deepEqual(await call(session, op), {
        error: "el actualizador no esta activo en este build",
      });
    }
    assert.equal(sha(readFileSync(binary)), originalSha);
    assert.deepEqual(
      readdirSync(folder)
        .filter((n) => n !== "data")
        .sort(),
      ["virelant"],
    );
  } finally {
    await program.close();
  }
});

// The pill in the signed-in title bar, found by what it says.
const pillButton = (text) =>
  `[...document.querySelectorAll("header button")].find((b) => b.textContent.trim() === ${JSON.stringify(text)})`;
const signedInTitleBar = `return document.querySelector('nav[aria-label="Secciones"]') !== null;`;

test("the title bar offers the release, shows the download and restarts into the new version", async () => {
  publish("pill", "0.1.1", newProgram, { fileName: "slow-pill-0.1.1" });
  const program = await startCopy("pill", {
    feedName: "pill",
    args: automationArgs(setup.assets),
  });
  try {
    const { session, binary, folder, marker, originalSha } = program;
    await signIn(session, "@ana");
    await session.waitFor(`return !!${pillButton("Actualizar a 0.1.1")};`, {
      timeoutMs: 15_000,
    });
    await screenshot(session, "update-pill-available");
    await session.run(
      `${pillButton("Actualizar a 0.1.1")}.click(); return null;`,
    );

    // Downloading: a status naming the version and a percentage that moves.
    const seen = new Set();
    const deadline = Date.now() + 30_000;
    let ready = false;
    while (!ready && Date.now() < deadline) {
      const out = await session.run(`
        const status = document.querySelector('header [role="status"][aria-label^="Descargando versión 0.1.1: "]');
        const restart = [...document.querySelectorAll("header button")].some((b) => b.textContent.trim() === "Reiniciar para actualizar");
        return { label: status?.getAttribute("aria-label") ?? null, text: status?.textContent ?? null, restart };`);
      if (out.value.label) seen.add(`${out.value.label}|${out.value.text}`);
      if (seen.size === 2) await screenshot(session, "update-pill-downloading");
      ready = out.value.restart;
      if (!ready) await sleep(100);
    }
    assert.ok(ready, "the pill never offered the restart");
    const percents = [...seen].map((s) => Number(/: (\d+)%\|/.exec(s)[1]));
    assert.ok(
      percents.some((p) => p > 0 && p < 100),
      `no progress shown mid-way: ${[...seen].join(", ")}`,
    );
    for (const entry of seen) {
      const [label, text] = entry.split("|");
      assert.equal(
        text,
        label.replace("Descargando versión 0.1.1: ", "Descargando "),
      );
    }
    await screenshot(session, "update-pill-ready");
    assert.equal(sha(readFileSync(binary)), sha(newProgram));
    assert.equal(
      sha(readFileSync(join(folder, "virelant.previous"))),
      originalSha,
    );

    await session
      .run(`${pillButton("Reiniciar para actualizar")}.click(); return null;`)
      .catch(() => null);
    const restartDeadline = Date.now() + 20_000;
    while (!existsSync(marker) && Date.now() < restartDeadline)
      await sleep(100);
    assert.ok(existsSync(marker), "the installed release did not start");
    const [, ...startArgs] = readFileSync(marker, "utf8").trim().split("\n");
    assert.ok(startArgs.includes("--automation"), startArgs.join(" "));
    assert.ok(
      startArgs.includes(`--assets-dir=${setup.assets}`),
      startArgs.join(" "),
    );
  } finally {
    await program.close();
  }
});

test("a program without the update key shows no pill", async () => {
  publish("pill-nokey", "0.1.1", newProgram);
  const program = await startCopy("pill-nokey", {
    feedName: "pill-nokey",
    publicKey: null,
    args: automationArgs(setup.assets),
  });
  try {
    const { session } = program;
    await signIn(session, "@ana");
    await session.waitFor(signedInTitleBar);
    // The pill asked at mount; an answer asked for now comes after its own.
    assert.deepEqual(await call(session, "Check"), { value: null });
    const pill = await session.run(`
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      return [...document.querySelectorAll("header button, header [role=status]")]
        .map((e) => e.textContent.trim())
        .filter((t) => /Actualizar|Descargando|Reiniciar|Reintentar/.test(t));`);
    assert.deepEqual(pill, { value: [] });
  } finally {
    await program.close();
  }
});
