// The suite's npm packages live in the interface's node_modules; resolve them from there so
// this folder needs no install of its own.
import { createRequire } from "node:module";
import { resolve } from "node:path";

export const repoRoot = resolve(import.meta.dirname, "../../../..");
export const frontendDir = resolve(repoRoot, "frontend");

const requireFromFrontend = createRequire(resolve(frontendDir, "package.json"));

export const { chromium } = requireFromFrontend("playwright-core");
export const { default: AxeBuilder } = requireFromFrontend("@axe-core/playwright");
export const viteBin = resolve(frontendDir, "node_modules/vite/bin/vite.js");
