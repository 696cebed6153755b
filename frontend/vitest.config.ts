import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "jsdom",
    include: [
      "{src,core,shell,account,notifications,loader,schemas,dashboards,studio}/**/*.test.{ts,tsx}",
    ],
    setupFiles: ["./vitest.setup.ts"],
    restoreMocks: true,
    // The screens' flows take a few seconds on a busy two-core machine; the default 5 s
    // limit turned load into failures.
    testTimeout: 20_000,
  },
});
