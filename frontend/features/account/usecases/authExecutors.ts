import type { StoredSession } from "../../../core/session";
import type { AuthRepository, Credentials } from "../api/AuthRepository";

/** Signs in: the repository's `login`, as it is. */
export interface LoginExecutor {
  execute: (credentials: Credentials) => Promise<StoredSession>;
}

/** Renews the session from the stored refresh pair: the repository's `reloadSession`. */
export interface ReloadSessionExecutor {
  execute: () => Promise<StoredSession>;
}

/** The authentication port handed to screens and to other features. */
export interface AuthActions {
  login(credentials: Credentials): Promise<StoredSession>;
  reloadSession(): Promise<StoredSession>;
}

/** The two sign-in use cases over one repository, and the port that hands them out. */
export function createAuthExecutors(auth: Pick<AuthRepository, "login" | "reloadSession">) {
  const loginExecutor: LoginExecutor = { execute: (credentials) => auth.login(credentials) };
  const reloadSessionExecutor: ReloadSessionExecutor = { execute: () => auth.reloadSession() };
  const authActions: AuthActions = {
    login: loginExecutor.execute,
    reloadSession: reloadSessionExecutor.execute,
  };
  return { loginExecutor, reloadSessionExecutor, authActions };
}
