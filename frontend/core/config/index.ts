import { resolveBackendUrl } from "./backendUrl";

export { DEFAULT_BACKEND_URL } from "./backendUrl";

/** Base URL of the backend service, fixed when the interface is built. */
export const backendUrl: string = resolveBackendUrl(import.meta.env.VITE_BACKEND_URL);
