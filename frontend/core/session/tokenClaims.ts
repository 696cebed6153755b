/** The `user_data` member of an access token's claims. */
export interface TokenClaims {
  TenantID?: string | number;
  [claim: string]: unknown;
}

/**
 * Reads the claims of a three-part token without checking its signature: the page only
 * needs to know its tenant, and the backend checks every token it receives anyway.
 * Anything that cannot be decoded gives null.
 */
export function readTokenClaims(token: string | null | undefined): TokenClaims | null {
  if (token === null || token === undefined) {
    return null;
  }
  const parts = token.split(".");
  if (parts.length < 2) {
    return null;
  }
  try {
    const base64 = (parts[1] ?? "").replace(/-/g, "+").replace(/_/g, "/");
    const padded = base64.padEnd(base64.length + ((4 - (base64.length % 4)) % 4), "=");
    const binary = atob(padded);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    // Claims are UTF-8 JSON; atob alone would garble names with accents.
    const claims: unknown = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
    if (typeof claims !== "object" || claims === null) {
      return null;
    }
    const userData = (claims as Record<string, unknown>).user_data;
    if (typeof userData !== "object" || userData === null || Array.isArray(userData)) {
      return null;
    }
    return userData as TokenClaims;
  } catch {
    return null;
  }
}

/** The tenant named by a token, as text; empty when the token names none. */
export function tenantIdOf(token: string | null | undefined): string {
  const tenant = readTokenClaims(token)?.TenantID;
  return typeof tenant === "string" || typeof tenant === "number" ? String(tenant) : "";
}
