import type { StoredSession } from "../session/types";

/** Base64url without padding, as token parts are written. */
export function base64url(text: string): string {
  const bytes = new TextEncoder().encode(text);
  return btoa(String.fromCharCode(...bytes))
    .replace(/\+/g, "-")
    .replace(/\//g, "_")
    .replace(/=+$/, "");
}

/** An unsigned three-part token carrying `user_data`, as the backend shapes them. */
export function tokenFor(userData: Record<string, unknown>): string {
  return `${base64url('{"alg":"HS256","typ":"JWT"}')}.${base64url(
    JSON.stringify({ sub: "u-1", user_data: userData }),
  )}.signature`;
}

export function sampleSession(overrides: Partial<StoredSession["user"]> = {}): StoredSession {
  return {
    session: {
      accessToken: tokenFor({ TenantID: "tenant-1" }),
      refreshToken: "rt-0",
      refreshCode: "rc-0",
    },
    user: {
      id: "u-1",
      username: "@ana",
      createdAt: new Date("2024-03-05T10:20:30.000Z"),
      role: "@admin",
      permissions: [],
      ...overrides,
    },
  };
}
