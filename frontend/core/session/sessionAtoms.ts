import { atom } from "jotai";
import { appStore, type AppStore } from "../state/store";
import { resetUserScopedCells } from "../state/userScoped";
import { SessionStore, type LocalSessionStore } from "./SessionStore";
import type { SessionCredentials, StoredSession, StoredUser } from "./types";

/** Credentials of the signed-in session; the event stream follows its access token. */
export const sessionAtom = atom<SessionCredentials | null>(null);

/** The signed-in user; the route guard reads it. */
export const userAtom = atom<StoredUser | null>(null);

export function signIn(stored: StoredSession, store: AppStore = appStore): void {
  store.set(sessionAtom, stored.session);
  store.set(userAtom, stored.user);
}

/**
 * Empties both cells and puts every user-scoped cell back (see `userScopedAtom`), so the
 * next user on this window inherits nothing. Storage is left alone: callers that sign out
 * also clear it.
 */
export function signOut(store: AppStore = appStore): void {
  store.set(sessionAtom, null);
  store.set(userAtom, null);
  resetUserScopedCells(store);
}

/**
 * Publishes the stored credentials to the session cell, so a token renewed by the API
 * client reaches whatever follows the session. The user cell is left as it is.
 */
export function syncSessionFromStorage(
  store: AppStore = appStore,
  sessions: LocalSessionStore = SessionStore,
): void {
  const stored = sessions.getStoredSession();
  if (stored !== null) {
    store.set(sessionAtom, stored.session);
  }
}
