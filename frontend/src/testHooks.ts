import { apiClient } from "../core/api";

declare global {
  interface Window {
    __virelantTestHooks?: { apiClient: typeof apiClient };
  }
}

/**
 * Lets the browser end-to-end suite send requests through the page's own API client, to
 * drive the shared refresh with requests no screen sends together yet. Only builds made
 * with VITE_EXPOSE_TEST_HOOKS=true have it; in every other build the condition is a
 * constant false and the bundler drops the code.
 */
export function installTestHooks(): void {
  if (import.meta.env.VITE_EXPOSE_TEST_HOOKS === "true") {
    window.__virelantTestHooks = { apiClient };
  }
}
