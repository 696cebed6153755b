/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Backend base URL compiled into the interface; see core/config. */
  readonly VITE_BACKEND_URL?: string;
  /** "true" only in builds for the browser end-to-end suite; see testHooks.ts. */
  readonly VITE_EXPOSE_TEST_HOOKS?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
