import tailwindcss from "@tailwindcss/vite";
import { defineConfig, loadEnv } from "vite";
import { resolveBackendUrl } from "./core/config/backendUrl.ts";

export default defineConfig(({ mode }) => {
  // Resolve the address here as well so that a malformed VITE_BACKEND_URL fails the build
  // instead of shipping a page that cannot reach its backend.
  resolveBackendUrl(loadEnv(mode, process.cwd(), "VITE_").VITE_BACKEND_URL);

  return {
    base: "/",
    // Nothing outside the bundle is copied: the packed interface is a fixed set of files.
    publicDir: false,
    plugins: [tailwindcss()],
    build: {
      outDir: "dist",
      emptyOutDir: true,
      // The host packs a fixed file set into the executable: the start-up script module,
      // one chunk per lazy screen, one stylesheet, the fonts and the logo, each its own
      // hashed file (never inlined).
      cssCodeSplit: false,
      assetsInlineLimit: 0,
      sourcemap: false,
      // The web view supports module preloading natively; the polyfill would only add code.
      modulePreload: { polyfill: false },
      // Lazy screens carry their heavy libraries (the graph editor, the charts) whole, by
      // design, so a large chunk says nothing about splitting opportunities.
      chunkSizeWarningLimit: 2048,
      rolldownOptions: {
        onwarn(warning, warn) {
          // React libraries mark their modules "use client" for server-component bundlers;
          // this is a client-only bundle, where the directive means nothing.
          if (warning.code === "MODULE_LEVEL_DIRECTIVE" && warning.message.includes("use client")) {
            return;
          }
          warn(warning);
        },
      },
    },
  };
});
