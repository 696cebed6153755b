// A small WebDriver client for driving the real program through
// WebKitWebDriver. It speaks the W3C protocol with fetch, so the host suite
// needs no npm packages, and it bounds every step with its own time-out:
// a session that cannot start would otherwise hang with no end.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const repoRoot = resolve(import.meta.dirname, "../../../..");
export const programPath =
  process.env.VIRELANT_BIN ?? join(repoRoot, "out/dev/virelant");

export function freePort() {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.once("error", rej);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function request(base, method, path, body, timeoutMs = 30_000) {
  let res;
  try {
    res = await fetch(base + path, {
      method,
      headers:
        body === undefined
          ? {}
          : { "Content-Type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
  } catch (err) {
    // Name the step: "aborted due to timeout" alone does not say which one hung.
    const what = body?.script ?? JSON.stringify(body ?? "");
    throw new Error(
      `webdriver ${method} ${path} ${what.slice(0, 300)}: ${err.message}`,
    );
  }
  const payload = await res.json().catch(() => ({}));
  if (!res.ok) {
    const err = new Error(
      `webdriver ${method} ${path}: ${res.status} ${JSON.stringify(payload.value ?? payload)}`,
    );
    err.status = res.status;
    err.value = payload.value;
    throw err;
  }
  return payload.value;
}

// A WebKitWebDriver process. `env` is what the program inherits (its data
// folder comes from XDG_DATA_HOME).
export class Driver {
  static async start({ env = {} } = {}) {
    const port = await freePort();
    // Its own process group: stopping the driver also stops the program it started,
    // which would otherwise keep the inherited stderr pipe (and this test file) alive.
    const proc = spawn(
      "WebKitWebDriver",
      [`--port=${port}`, "--replace-on-new-session"],
      {
        env: { ...process.env, GSETTINGS_BACKEND: "memory", ...env },
        stdio: ["ignore", "ignore", "pipe"],
        detached: true,
      },
    );
    let stderr = "";
    proc.stderr.on("data", (d) => (stderr += d));
    const driver = new Driver(proc, `http://127.0.0.1:${port}`);
    // A detached group is not ended with this process: end it on the way out.
    process.once("exit", () => driver.stop());
    driver.stderr = () => stderr;
    const deadline = Date.now() + 15_000;
    for (;;) {
      try {
        await request(driver.base, "GET", "/status", undefined, 1000);
        return driver;
      } catch (err) {
        if (Date.now() > deadline || proc.exitCode !== null) {
          driver.stop();
          throw new Error(
            `WebKitWebDriver did not start: ${err.message}\n${stderr}`,
          );
        }
        await sleep(100);
      }
    }
  }

  constructor(proc, base) {
    this.proc = proc;
    this.base = base;
  }

  // Starts the program with `args` and answers a session on its window.
  async open({ args = ["--automation"] } = {}) {
    const value = await request(
      this.base,
      "POST",
      "/session",
      {
        capabilities: {
          alwaysMatch: {
            "webkitgtk:browserOptions": { binary: programPath, args },
          },
        },
      },
      30_000,
    );
    return new Session(this, value.sessionId);
  }

  stop() {
    if (this.proc.exitCode === null) {
      try {
        process.kill(-this.proc.pid, "SIGTERM");
      } catch {
        this.proc.kill("SIGTERM");
      }
    }
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  cmd(method, path, body, timeoutMs) {
    return request(
      this.driver.base,
      method,
      `/session/${this.id}${path}`,
      body,
      timeoutMs,
    );
  }

  title() {
    return this.cmd("GET", "/title");
  }

  url() {
    return this.cmd("GET", "/url");
  }

  // Runs `body` as an async function in the page; its arguments are `args`.
  // Rejections come back as { error: message } so tests can assert on them.
  async run(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      const fn = async function () { ${body} };
      fn.apply(null, Array.prototype.slice.call(arguments, 0, -1)).then(
        (value) => done({ value: value === undefined ? null : value }),
        (err) => done({ error: String(err && err.message !== undefined ? err.message : err) }));`;
    return this.cmd("POST", "/execute/async", { script, args }, 30_000);
  }

  async waitFor(body, { timeoutMs = 10_000, intervalMs = 100 } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const out = await this.run(body);
      if (out.value) {
        return out.value;
      }
      if (Date.now() > deadline) {
        throw new Error(
          `timed out waiting for: ${body} (last: ${JSON.stringify(out)})`,
        );
      }
      await sleep(intervalMs);
    }
  }

  async screenshot() {
    return Buffer.from(await this.cmd("GET", "/screenshot"), "base64");
  }

  // Quits the program from the page, as the title bar's close button does. The window
  // goes away while the script is answered, so its answer may never come.
  async quitFromPage() {
    await this.run(`window.webshell.window.quit(); return null;`).catch(
      () => null,
    );
  }

  // Quits from the page and waits until the program and every process it started (the web
  // and network processes, which write local storage a few hundred milliseconds after a
  // change) have ended, so that the next program on the same data folder finds what this
  // one stored.
  async quitAndLetStorageSettle() {
    const program = descendantsOf(this.driver.proc.pid);
    await this.quitFromPage();
    const deadline = Date.now() + 20_000;
    for (;;) {
      const alive = program.filter(isRunning);
      if (alive.length === 0) return;
      if (Date.now() > deadline) {
        throw new Error(
          `the program's processes ${alive.join(", ")} did not end`,
        );
      }
      await sleep(50);
    }
  }

  // Ends the session; the driver closes the program.
  async close() {
    try {
      await this.cmd("DELETE", "", undefined, 10_000);
    } catch {
      // The program may already be gone (closed by the page itself).
    }
  }
}

// Each process's parent and state, from /proc.
function processTable() {
  const table = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      // The command name is in parentheses and may hold spaces: read after its end.
      const [state, ppid] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      table.set(Number(name), { state, ppid: Number(ppid) });
    } catch {
      // Gone while the table was read.
    }
  }
  return table;
}

// Every process below `root`, children first found first.
function descendantsOf(root) {
  const table = processTable();
  const found = [];
  const queue = [root];
  while (queue.length > 0) {
    const parent = queue.shift();
    for (const [pid, { ppid }] of table) {
      if (ppid === parent) {
        found.push(pid);
        queue.push(pid);
      }
    }
  }
  return found;
}

// A zombie has ended: only its parent has not collected it yet.
function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return (
      stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z"
    );
  } catch {
    return false;
  }
}

export function tempDir(prefix = "virelant-e2e-") {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return {
    path: dir,
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

export { sleep };

// Element helpers over the W3C element endpoints (real key strokes and
// clicks, so controlled React inputs see them as a user's).
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

Session.prototype.find = async function find(css, { timeoutMs = 10_000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const el = await this.cmd("POST", "/element", {
        using: "css selector",
        value: css,
      });
      return el[ELEMENT];
    } catch (err) {
      if (Date.now() > deadline)
        throw new Error(`no element matches ${css}: ${err.message}`);
      await sleep(100);
    }
  }
};

Session.prototype.type = async function type(css, text) {
  const id = await this.find(css);
  await this.cmd("POST", `/element/${id}/value`, { text });
};

Session.prototype.click = async function click(css) {
  const id = await this.find(css);
  await this.cmd("POST", `/element/${id}/click`, {});
};
