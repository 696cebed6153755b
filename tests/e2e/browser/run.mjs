// Runs the browser end-to-end suite: starts the stand-in and a static server on free ports,
// builds the interface pointed at that stand-in, runs every *.test.mjs file here one
// after another in headless Chromium, and stops everything it started, whatever happens.
//
//   node tests/e2e/browser/run.mjs [--screenshots DIR] [test files...]
//
// VIRELANT_DEVSERVER overrides the stand-in's path (default out/dev/virelant-devserver).
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { frontendDir, viteBin } from "./lib/deps.mjs";
import { startStandIn } from "../lib/standIn.mjs";
import { startStaticServer } from "./lib/staticServer.mjs";

const here = import.meta.dirname;
const args = process.argv.slice(2);
let screenshots = "";
const files = [];
for (let i = 0; i < args.length; i += 1) {
  if (args[i] === "--screenshots") screenshots = resolve(args[++i] ?? "");
  else files.push(resolve(args[i]));
}
const testFiles =
  files.length > 0
    ? files
    : readdirSync(here)
        .filter((name) => name.endsWith(".test.mjs"))
        .sort()
        .map((name) => join(here, name));

const work = mkdtempSync(join(tmpdir(), "virelant-e2e-browser-"));
const stops = [];

let current = null;

function run(command, argv, options) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(command, argv, { stdio: "inherit", ...options });
    current = child;
    child.once("error", reject);
    child.once("exit", (code, signal) => {
      current = null;
      resolvePromise(code ?? (signal ? 1 : 0));
    });
  });
}

let stopping = null;
function stopAll() {
  stopping ??= (async () => {
    for (const stop of stops.reverse()) {
      await stop().catch((error) => console.error("[e2e] cleanup failed:", error));
    }
    rmSync(work, { recursive: true, force: true });
  })();
  return stopping;
}

for (const signal of ["SIGINT", "SIGTERM"]) {
  process.once(signal, () => {
    current?.kill("SIGTERM");
    void stopAll().then(() => process.exit(1));
  });
}

async function main() {
  const dist = join(work, "dist");
  const site = await startStaticServer(dist);
  stops.push(site.close);

  // Its request log is kept: the end of it says what a failed test last asked for.
  const standIn = await startStandIn({ allowOrigin: site.origin, requestLog: true });
  stops.push(standIn.stop);
  console.log(`[e2e] stand-in at ${standIn.baseUrl}, interface at ${site.origin}`);

  const built = await run(
    process.execPath,
    [viteBin, "build", "--outDir", dist, "--emptyOutDir", "--logLevel", "warn"],
    {
      cwd: frontendDir,
      env: {
        ...process.env,
        VITE_BACKEND_URL: standIn.baseUrl,
        VITE_EXPOSE_TEST_HOOKS: "true",
      },
    },
  );
  if (built !== 0) {
    console.error("[e2e] building the interface failed");
    return 1;
  }

  const status = await run(
    process.execPath,
    ["--test", "--test-concurrency=1", "--test-reporter=spec", ...testFiles],
    {
      env: {
        ...process.env,
        E2E_APP_URL: site.origin,
        E2E_STAND_IN_URL: standIn.baseUrl,
        E2E_SCREENSHOTS_DIR: screenshots,
      },
    },
  );
  if (status !== 0) {
    const log = standIn.log().trim().split("\n").slice(-40).join("\n");
    console.error(`[e2e] failed; last lines of the stand-in's log:\n${log}`);
  }
  return status;
}

let code = 1;
try {
  code = await main();
} catch (error) {
  console.error("[e2e]", error);
} finally {
  await stopAll();
}
process.exit(code);
