/** The stand-in backend's local development address, used when the build sets none. */
export const DEFAULT_BACKEND_URL = "http://localhost:3000";

/**
 * Turns the build-time backend setting into the base every request path is appended to.
 * An unset or blank value means the local stand-in. Trailing slashes are dropped because
 * callers join paths that already start with "/". Anything that is not an absolute http(s)
 * address is a build mistake and throws, so it cannot reach users as broken requests.
 */
export function resolveBackendUrl(raw: string | undefined): string {
  const value = raw?.trim() ?? "";
  if (value === "") {
    return DEFAULT_BACKEND_URL;
  }

  let parsed: URL;
  try {
    parsed = new URL(value);
  } catch {
    throw new Error(`VITE_BACKEND_URL is not an absolute URL: "${value}"`);
  }
  if (parsed.protocol !== "http:" && parsed.protocol !== "https:") {
    throw new Error(`VITE_BACKEND_URL must use http or https: "${value}"`);
  }
  if (parsed.search !== "" || parsed.hash !== "") {
    throw new Error(`VITE_BACKEND_URL must not carry a query or fragment: "${value}"`);
  }

  return value.replace(/\/+$/, "");
}
