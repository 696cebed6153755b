import type { StoredSession } from "../../../core/session";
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

/** The authentication port handed to screens and to other features. */
export interface AuthActions {
  login(credentials: Credentials): Promise<StoredSession>;
  reloadSession(): Promise<StoredSession>;
}
