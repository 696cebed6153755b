/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Backend base URL compiled into the interface; see core/config. */
  readonly VITE_BACKEND_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
