// Starts the stand-in backend on a free port and stops it again.
import { spawn } from "node:child_process";
import { createWriteStream, existsSync } from "node:fs";
import { createInterface } from "node:readline";
import { resolve } from "node:path";
import { repoRoot } from "./deps.mjs";

export const standInPath =
  process.env.VIRELANT_DEVSERVER ?? resolve(repoRoot, "out/dev/virelant-devserver");

const START_LIMIT_MS = 15_000;

/** Resolves with the base URL once the stand-in printed "listening on http://HOST:PORT". */
export async function startStandIn({ allowOrigin, logFile }) {
  if (!existsSync(standInPath)) {
    throw new Error(
      `stand-in backend not found at ${standInPath}; build it or set VIRELANT_DEVSERVER`,
    );
  }
  const child = spawn(
    standInPath,
    ["--port", "0", "--memory", "--test-controls", "--allow-origin", allowOrigin],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  const log = createWriteStream(logFile);
  child.stderr.pipe(log);

  const exited = new Promise((resolve) =>
    child.once("exit", (code, signal) => resolve({ code, signal })),
  );
  const baseUrl = await new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error("the stand-in did not start in time")),
      START_LIMIT_MS,
    );
    const lines = createInterface({ input: child.stdout });
    lines.once("line", (line) => {
      clearTimeout(timer);
      const match = /^listening on (http:\/\/\S+)$/.exec(line.trim());
      if (match) resolve(match[1]);
      else reject(new Error(`unexpected first line from the stand-in: ${line}`));
    });
    child.once("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
    void exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`the stand-in exited with ${code} before listening`));
    });
  }).catch((error) => {
    child.kill("SIGKILL");
    throw error;
  });

  return {
    baseUrl,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), 5_000);
        await exited;
        clearTimeout(timer);
      }
      log.end();
    },
  };
}
