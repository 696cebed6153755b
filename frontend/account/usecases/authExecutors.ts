import type { StoredSession } from "../../core/session";
import { AuthRepository, type Credentials } from "../api/AuthRepository";

export class LoginExecutor {
  private readonly repository: AuthRepository;
  constructor(repository: AuthRepository) {
    this.repository = repository;
  }
  execute(credentials: Credentials): Promise<StoredSession> {
    return this.repository.login(credentials);
  }
}

export class ReloadSessionExecutor {
  private readonly repository: AuthRepository;
  constructor(repository: AuthRepository) {
    this.repository = repository;
  }
  execute(): Promise<StoredSession> {
    return this.repository.reloadSession();
  }
}

export interface AuthExecutors {
  loginExecutor: LoginExecutor;
  reloadSessionExecutor: ReloadSessionExecutor;
}

export function createAuthExecutors(repository = new AuthRepository()): AuthExecutors {
  return {
    loginExecutor: new LoginExecutor(repository),
    reloadSessionExecutor: new ReloadSessionExecutor(repository),
  };
}

/** The sign-in use cases of the page, built once. */
export const authExecutors: AuthExecutors = createAuthExecutors();

/** The authentication port handed to screens and to other features. */
export interface AuthActions {
  login(credentials: Credentials): Promise<StoredSession>;
  reloadSession(): Promise<StoredSession>;
}

export const authActions: AuthActions = {
  login: (credentials) => authExecutors.loginExecutor.execute(credentials),
  reloadSession: () => authExecutors.reloadSessionExecutor.execute(),
};
