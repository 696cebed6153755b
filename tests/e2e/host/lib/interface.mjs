// Builds the interface for one test file's stand-in, so the real program can
// be pointed at it: the program serves this folder with --assets-dir (a seam
// that exists only under --automation).
import { spawn } from "node:child_process";
import { join } from "node:path";
import { repoRoot } from "./webdriver.mjs";

const frontendDir = join(repoRoot, "frontend");

export async function buildInterfaceFor(apiUrl, outDir) {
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
        env: { ...process.env, VITE_BACKEND_URL: apiUrl },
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
