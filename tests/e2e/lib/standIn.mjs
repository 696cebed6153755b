// The stand-in as both end-to-end suites and the benchmarks start it: on a free loopback
// port, in memory, without the demo tenant's sample data (a test loads what it needs),
// with its test controls, and stopped again by whoever started it.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { resolve } from "node:path";

const repoRoot = resolve(import.meta.dirname, "../../..");

export const standInPath =
  process.env.VIRELANT_DEVSERVER ?? resolve(repoRoot, "out/dev/virelant-devserver");

const START_LIMIT_MS = 15_000;
const STOP_LIMIT_MS = 5_000;

/**
 * Starts the stand-in and resolves once it printed "listening on http://HOST:PORT".
 *
 * `allowOrigin` is a page origin it admits besides the program's own; `args` are more of its
 * flags. Its log is kept for `log()`: with `requestLog` that holds a line per request it
 * answered, so a test can tell which requests were made; without, only warnings and errors.
 */
export async function startStandIn({ allowOrigin, args = [], requestLog = false } = {}) {
  if (!existsSync(standInPath)) {
    throw new Error(`the stand-in is not at ${standInPath}; build it or set VIRELANT_DEVSERVER`);
  }
  const flags = ["--port", "0", "--memory", "--no-sample", "--test-controls"];
  if (!requestLog) flags.push("--quiet");
  if (allowOrigin !== undefined) flags.push("--allow-origin", allowOrigin);
  const child = spawn(standInPath, [...flags, ...args], { stdio: ["ignore", "pipe", "pipe"] });

  let log = "";
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (text) => (log += text));
  const exited = new Promise((done) =>
    child.once("exit", (code, signal) => done({ code, signal })),
  );

  const baseUrl = await new Promise((resolveUrl, reject) => {
    const fail = (why) => reject(new Error(`${why}; its log:\n${log}`));
    const timer = setTimeout(() => fail("the stand-in did not start in time"), START_LIMIT_MS);
    let out = "";
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (text) => {
      out += text;
      const match = /^listening on (http:\/\/\S+)$/m.exec(out);
      if (match) {
        clearTimeout(timer);
        resolveUrl(match[1]);
      }
    });
    child.once("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
    void exited.then(({ code, signal }) => {
      clearTimeout(timer);
      fail(`the stand-in ended (${code ?? signal}) before it listened`);
    });
  }).catch((error) => {
    child.kill("SIGKILL");
    throw error;
  });

  return {
    baseUrl,
    control: controlsAt(baseUrl),
    log: () => log,
    /** Ends the stand-in and waits until it has gone; SIGKILL if it does not end in time. */
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), STOP_LIMIT_MS);
      await exited;
      clearTimeout(timer);
    },
  };
}

/**
 * The test controls (`/__control/...`) of the stand-in at `baseUrl`, as one function that
 * sends a control and answers its JSON (null for 204). A refused control throws with the
 * stand-in's answer, so a test's set-up never goes on half done.
 */
export function controlsAt(baseUrl) {
  return async function control(method, path, body) {
    const response = await fetch(`${baseUrl}/__control${path}`, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(10_000),
    });
    if (!response.ok) {
      throw new Error(`control ${method} ${path}: ${response.status} ${await response.text()}`);
    }
    return response.status === 204 ? null : response.json();
  };
}
