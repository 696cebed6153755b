import { SESSION_KEYS } from "./storageKeys";
import type { SessionCredentials, StoredSession } from "./types";

/**
 * The session kept in local storage, so that a restart keeps the user signed in. It holds
 * no state of its own: every call reads or writes storage at once. The three single keys
 * and their copies inside "session_data" are kept equal, because the API client renews the
 * single keys while the restore reads the whole record.
 */
export class LocalSessionStore {
  private readonly storage: () => Storage;

  constructor(storage: () => Storage = () => window.localStorage) {
    this.storage = storage;
  }

  getAccessToken(): string | null {
    return this.storage().getItem(SESSION_KEYS.accessToken);
  }

  getRefreshToken(): string | null {
    return this.storage().getItem(SESSION_KEYS.refreshToken);
  }

  getRefreshCode(): string | null {
    return this.storage().getItem(SESSION_KEYS.refreshCode);
  }

  saveAccessToken(token: string): void {
    this.saveCredential(SESSION_KEYS.accessToken, "accessToken", token);
  }

  saveRefreshToken(token: string): void {
    this.saveCredential(SESSION_KEYS.refreshToken, "refreshToken", token);
  }

  saveRefreshCode(code: string): void {
    this.saveCredential(SESSION_KEYS.refreshCode, "refreshCode", code);
  }

  saveSession(stored: StoredSession): void {
    const storage = this.storage();
    storage.setItem(SESSION_KEYS.accessToken, stored.session.accessToken);
    storage.setItem(SESSION_KEYS.refreshToken, stored.session.refreshToken);
    storage.setItem(SESSION_KEYS.refreshCode, stored.session.refreshCode);
    // JSON turns the creation date into its ISO 8601 text with milliseconds and "Z".
    storage.setItem(SESSION_KEYS.sessionData, JSON.stringify(stored));
  }

  /** The stored session, or null when there is none or it cannot be read. */
  getStoredSession(): StoredSession | null {
    const raw = this.storage().getItem(SESSION_KEYS.sessionData);
    if (raw === null) {
      return null;
    }
    let parsed: unknown;
    try {
      parsed = JSON.parse(raw);
    } catch {
      return null;
    }
    if (!isRecord(parsed) || !isRecord(parsed.session)) {
      return null;
    }
    const stored = parsed as unknown as StoredSession;
    if (isRecord(stored.user) && !(stored.user.createdAt instanceof Date)) {
      stored.user.createdAt = new Date(stored.user.createdAt as unknown as string);
    }
    return stored;
  }

  clear(): void {
    const storage = this.storage();
    for (const key of Object.values(SESSION_KEYS)) {
      storage.removeItem(key);
    }
  }

  private saveCredential(key: string, field: keyof SessionCredentials, value: string): void {
    this.storage().setItem(key, value);
    const stored = this.getStoredSession();
    if (stored !== null) {
      stored.session[field] = value;
      this.storage().setItem(SESSION_KEYS.sessionData, JSON.stringify(stored));
    }
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The one session store of the page, over its local storage. */
export const SessionStore = new LocalSessionStore();
