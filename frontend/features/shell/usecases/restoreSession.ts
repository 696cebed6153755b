import { singleFlight } from "../../../core/async";
import { hasStatus } from "../../../core/errors";
import {
  SessionStore,
  sessionAtom,
  signIn,
  signOut,
  type LocalSessionStore,
  type StoredSession,
} from "../../../core/session";
import { appStore, type AppStore } from "../../../core/state";

/** How long the guard waits for the backend before going on with the stored session. */
export const RESTORE_TIMEOUT_MS = 10_000;

export interface RestoreDeps {
  reload: () => Promise<StoredSession>;
  sessions: LocalSessionStore;
  store: AppStore;
  timeoutMs: number;
  setTimer: (run: () => void, ms: number) => unknown;
  clearTimer: (timer: unknown) => void;
}

/** What a restore needs besides the reload, which the sign-in feature supplies. */
export type RestoreOptions = Partial<RestoreDeps> & Pick<RestoreDeps, "reload">;

const defaultDeps: Omit<RestoreDeps, "reload"> = {
  sessions: SessionStore,
  store: appStore,
  timeoutMs: RESTORE_TIMEOUT_MS,
  setTimer: (run, ms) => setTimeout(run, ms),
  clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

/** Rejects when the limit passes first; the reload itself goes on and still updates storage. */
function withinLimit<T>(work: Promise<T>, deps: RestoreDeps): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = deps.setTimer(
      () => reject(new Error("Timeout waiting for session")),
      deps.timeoutMs,
    );
    work.then(
      (value) => {
        deps.clearTimer(timer);
        resolve(value);
      },
      (error: unknown) => {
        deps.clearTimer(timer);
        reject(error);
      },
    );
  });
}

/**
 * Brings the session cells up to date when a guarded section opens: the stored session is
 * signed in at once (the section can render with it) and then revalidated. A refusal (401)
 * or nothing stored at all signs the user out; any other failure, an unreachable backend or
 * the time limit included, keeps the stored session so the user can go on working.
 */
export async function restoreSession(overrides: RestoreOptions): Promise<void> {
  const deps = { ...defaultDeps, ...overrides };
  if (deps.store.get(sessionAtom) !== null) {
    return;
  }
  const stored = deps.sessions.getStoredSession();
  if (stored !== null) {
    signIn(stored, deps.store);
  }
  try {
    signIn(await withinLimit(deps.reload(), deps), deps.store);
  } catch (error) {
    if (deps.sessions.getStoredSession() === null || hasStatus(error, 401)) {
      deps.sessions.clear();
      signOut(deps.store);
    } else {
      console.warn("[auth] keeping the stored session after a failed revalidation", error);
    }
  }
}

/**
 * One restore at a time for the whole page. Two overlapping restores would both spend the
 * same refresh pair; the backend rotates it on first use and refuses the second, which would
 * sign the user out. Callers arriving meanwhile share the restore under way.
 */
export function createSingleFlightRestore(overrides: RestoreOptions): () => Promise<void> {
  return singleFlight(() => restoreSession(overrides));
}
