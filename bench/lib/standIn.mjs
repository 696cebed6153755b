// Starts the stand-in backend on a free port for a benchmark. The optimised build
// that scripts/bench makes is preferred: the stand-in's own speed (reading a
// workbook, for one) is part of some figures, and a debug build would inflate them.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { repoRoot } from "../../tests/e2e/browser/lib/deps.mjs";

export function standInPath() {
  if (process.env.VIRELANT_DEVSERVER) return process.env.VIRELANT_DEVSERVER;
  for (const preset of ["release", "dev"]) {
    const path = join(repoRoot, "out", preset, "virelant-devserver");
    if (existsSync(path)) return path;
  }
  throw new Error("no stand-in built (out/release or out/dev); build it or set VIRELANT_DEVSERVER");
}

export async function startStandIn(extraArgs = []) {
  const path = standInPath();
  const proc = spawn(path, ["--memory", "--port", "0", "--test-controls", "--quiet", ...extraArgs], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  proc.stderr.on("data", (d) => (stderr += d));
  const exited = new Promise((resolve) => proc.once("exit", resolve));
  const base = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error(`stand-in did not start:\n${stderr}`)), 15_000);
    proc.stdout.on("data", (d) => {
      out += d;
      const m = /^listening on (http:\/\/\S+)/m.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    void exited.then((code) => {
      clearTimeout(timer);
      reject(new Error(`stand-in exited (${code}):\n${stderr}`));
    });
  }).catch((error) => {
    proc.kill("SIGKILL");
    throw error;
  });
  const control = async (method, path, body) => {
    const res = await fetch(`${base}/__control${path}`, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(10_000),
    });
    if (!res.ok) throw new Error(`control ${method} ${path}: ${res.status} ${await res.text()}`);
    return res.status === 204 ? null : res.json();
  };
  return {
    base,
    path,
    control,
    async stop() {
      if (proc.exitCode !== null || proc.signalCode !== null) return;
      proc.kill("SIGTERM");
      const timer = setTimeout(() => proc.kill("SIGKILL"), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}
