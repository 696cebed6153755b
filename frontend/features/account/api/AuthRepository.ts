import { apiClient as sharedClient, type ApiClient } from "../../../core/api";
import { AppError, mapServerError } from "../../../core/errors";
import { SessionStore, type LocalSessionStore, type StoredSession } from "../../../core/session";

export interface Credentials {
  userName: string;
  password: string;
}

/** Body of a sign-in or refresh answer; the refresh pair travels in its headers. */
interface SessionAnswer {
  sessionData?: { accessToken?: string } | null;
  userData?: {
    id: string | number;
    userName: string;
    createdAt: string;
    role: string;
    permissions?: string[] | null;
  } | null;
}

/** Sign-in and revalidation of the session against the backend. */
export class AuthRepository {
  constructor(
    private readonly client: ApiClient = sharedClient,
    private readonly sessions: LocalSessionStore = SessionStore,
  ) {}

  async login(credentials: Credentials): Promise<StoredSession> {
    try {
      // Old credentials must not ride along with a sign-in.
      this.sessions.clear();
      const answer = await this.client.post<SessionAnswer>("/auth/login", {
        userName: credentials.userName,
        password: credentials.password,
      });
      const stored = this.toStoredSession(answer);
      if (stored === null) {
        throw new Error("the sign-in answer carries no session");
      }
      this.sessions.saveSession(stored);
      return stored;
    } catch (error) {
      console.error("[auth] sign-in failed", error);
      throw mapServerError(error);
    }
  }

  /** Renews the session with the stored credentials, or keeps the stored one when the answer has none. */
  async reloadSession(): Promise<StoredSession> {
    try {
      // A 401 here is final: the client never refreshes the refresh endpoint itself.
      const answer = await this.client.get<SessionAnswer>("/auth/refresh-token");
      const renewed = this.toStoredSession(answer);
      if (renewed !== null) {
        this.sessions.saveSession(renewed);
        return renewed;
      }
      const stored = this.sessions.getStoredSession();
      if (stored !== null) {
        return stored;
      }
      throw new AppError("Unauthorized", "No se pudo restaurar la sesión", 401);
    } catch (error) {
      console.error("[auth] session revalidation failed", error);
      throw mapServerError(error);
    }
  }

  /** The refresh pair is read back from storage: the client stored it from the answer's headers. */
  private toStoredSession(answer: SessionAnswer | null | undefined): StoredSession | null {
    const sessionData = answer?.sessionData;
    const userData = answer?.userData;
    if (!sessionData || !userData) {
      return null;
    }
    return {
      session: {
        accessToken: sessionData.accessToken ?? "",
        refreshToken: this.sessions.getRefreshToken() ?? "",
        refreshCode: this.sessions.getRefreshCode() ?? "",
      },
      user: {
        id: userData.id,
        username: userData.userName,
        createdAt: new Date(userData.createdAt),
        role: userData.role,
        permissions: userData.permissions ?? [],
      },
    };
  }
}
