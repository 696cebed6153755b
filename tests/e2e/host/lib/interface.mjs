// Builds the interface for one test file's stand-in, so the real program can
// be pointed at it: the program serves this folder with --assets-dir (a seam
// that exists only under --automation).
import { spawn } from "node:child_process";
import { join } from "node:path";
import { repoRoot } from "./webdriver.mjs";

const frontendDir = join(repoRoot, "frontend");

/**
 * With `testHooks` the build hands the page's use cases to the tests (see the interface's
 * testHooks.ts), for flows that have no screen yet.
 */
export async function buildInterfaceFor(
  apiUrl,
  outDir,
  { testHooks = false } = {},
) {
  const code = await new Promise((resolve) => {
    const proc = spawn(
      process.execPath,
      [
        join(frontendDir, "node_modules/vite/bin/vite.js"),
        "build",
        "--outDir",
        outDir,
        "--emptyOutDir",
        "--logLevel",
        "error",
      ],
      {
        cwd: frontendDir,
        env: {
          ...process.env,
          VITE_BACKEND_URL: apiUrl,
          VITE_EXPOSE_TEST_HOOKS: testHooks ? "true" : "false",
        },
        stdio: ["ignore", "inherit", "inherit"],
      },
    );
    proc.on("exit", resolve);
  });
  if (code !== 0)
    throw new Error(`building the interface for ${apiUrl} failed (${code})`);
  return outDir;
}

export const automationArgs = (assetsDir) => [
  "--automation",
  `--assets-dir=${assetsDir}`,
];
