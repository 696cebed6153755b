// Starts the stand-in backend on a free port for a test file and talks to its
// test controls.
import { spawn } from "node:child_process";
import { join } from "node:path";
import { repoRoot } from "./webdriver.mjs";

export const devserverPath =
  process.env.VIRELANT_DEVSERVER ??
  join(repoRoot, "out/dev/virelant-devserver");

/**
 * With `requestLog`, the stand-in logs every request it answers and `log()` returns those
 * lines, so a test can tell which requests the program made.
 */
export async function startDevserver(
  extraArgs = [],
  { requestLog = false } = {},
) {
  const quiet = requestLog ? [] : ["--quiet"];
  const proc = spawn(
    devserverPath,
    ["--memory", "--port", "0", "--test-controls", ...quiet, ...extraArgs],
    {
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let stderr = "";
  proc.stderr.on("data", (d) => (stderr += d));
  const base = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(
      () => reject(new Error(`stand-in did not start:\n${stderr}`)),
      15_000,
    );
    proc.stdout.on("data", (d) => {
      out += d;
      const m = /^listening on (http:\/\/\S+)/m.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    proc.on("exit", (code) =>
      reject(new Error(`stand-in exited (${code}):\n${stderr}`)),
    );
  });
  const control = async (method, path, body) => {
    const res = await fetch(`${base}/__control${path}`, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(10_000),
    });
    if (!res.ok)
      throw new Error(
        `control ${method} ${path}: ${res.status} ${await res.text()}`,
      );
    return res.status === 204 ? null : res.json();
  };
  return {
    base,
    control,
    log: () => stderr,
    stop: () => {
      if (proc.exitCode === null) proc.kill("SIGTERM");
    },
  };
}
