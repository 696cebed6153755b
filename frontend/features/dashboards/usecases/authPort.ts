import { SessionStore, type LocalSessionStore } from "../../../core/session";

/**
 * What the dashboards ask of authentication. The query is optional so that a port without
 * one (a sign-in facade that only signs in) lets the requests go and the backend decide.
 */
export interface AuthPort {
  isAuthenticated?: () => boolean;
}

/**
 * A port that answers from the stored session: signed in while an access token is kept,
 * which is exactly when a request would carry credentials at all.
 */
export function storedSessionAuthPort(sessions: LocalSessionStore = SessionStore): AuthPort {
  return { isAuthenticated: () => Boolean(sessions.getAccessToken()) };
}
