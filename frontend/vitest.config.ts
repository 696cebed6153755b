import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "jsdom",
    include: ["{src,core,features}/**/*.test.{ts,tsx}", "eslint/**/*.test.js"],
    setupFiles: ["./vitest.setup.ts"],
    restoreMocks: true,
    // The screens' flows take a few seconds on a busy two-core machine; the default 5 s
    // limit turned load into failures.
    testTimeout: 20_000,
  },
});
