// Headless Chromium as the suites and benchmarks start it: the system's build, no
// sandbox (it runs as root in CI), nothing in the background.
import { chromium } from "./deps.mjs";

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--no-first-run",
    ],
  });
}
