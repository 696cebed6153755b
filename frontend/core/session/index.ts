export { LocalSessionStore, SessionStore } from "./SessionStore";
export { SESSION_KEYS } from "./storageKeys";
export { readTokenClaims, tenantIdOf, type TokenClaims } from "./tokenClaims";
export { sessionAtom, signIn, signOut, syncSessionFromStorage, userAtom } from "./sessionAtoms";
export {
  PERMISSIONS,
  Role,
  type Permission,
  type SessionCredentials,
  type StoredSession,
  type StoredUser,
} from "./types";
