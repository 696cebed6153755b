import { SessionStore, type LocalSessionStore } from "../../../core/session";

/**
 * Whether storage holds anything a restore could work with: a whole session, or one of the
 * credentials on its own. Looking only at storage keeps the sign-in page free of requests;
 * the route guard revalidates what it finds.
 */
export function hasStoredCredentials(sessions: LocalSessionStore = SessionStore): boolean {
  return (
    sessions.getStoredSession() !== null ||
    Boolean(sessions.getAccessToken()) ||
    Boolean(sessions.getRefreshCode())
  );
}
