import type { SharedCollaborators } from "../../../core/registry";
import { AuthRepository } from "../api/AuthRepository";
import { SuperadminUsersRepository } from "../api/SuperadminUsersRepository";
import { LoginExecutor, ReloadSessionExecutor, type AuthActions } from "./authExecutors";
import { createTenantUsersActions, type TenantUsersActions } from "./tenantUsersActions";

/** Sign-in and account's part of the executor registry. */
export interface AccountExecutors {
  loginExecutor: LoginExecutor;
  reloadSessionExecutor: ReloadSessionExecutor;
  /** Forwards to the two executors above. */
  authActions: AuthActions;
  tenantUsersActions: TenantUsersActions;
}

export function createAccountExecutors({
  client,
  store,
}: Pick<SharedCollaborators, "client" | "store">): AccountExecutors {
  const auth = new AuthRepository(client);
  const loginExecutor = new LoginExecutor(auth);
  const reloadSessionExecutor = new ReloadSessionExecutor(auth);
  return {
    loginExecutor,
    reloadSessionExecutor,
    authActions: {
      login: (credentials) => loginExecutor.execute(credentials),
      reloadSession: () => reloadSessionExecutor.execute(),
    },
    tenantUsersActions: createTenantUsersActions(new SuperadminUsersRepository(client), store),
  };
}
