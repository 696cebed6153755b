import type { SharedCollaborators } from "../../../core/registry";
import { AuthRepository } from "../api/AuthRepository";
import { SuperadminUsersRepository } from "../api/SuperadminUsersRepository";
import {
  createAuthExecutors,
  type AuthActions,
  type LoginExecutor,
  type ReloadSessionExecutor,
} from "./authExecutors";
import { createTenantUsersActions, type TenantUsersActions } from "./tenantUsersActions";

/** Sign-in and account's part of the executor registry. */
export interface AccountExecutors {
  loginExecutor: LoginExecutor;
  reloadSessionExecutor: ReloadSessionExecutor;
  /** Hands out the two executors above. */
  authActions: AuthActions;
  tenantUsersActions: TenantUsersActions;
}

export function createAccountExecutors({
  client,
  store,
}: Pick<SharedCollaborators, "client" | "store">): AccountExecutors {
  return {
    ...createAuthExecutors(new AuthRepository(client)),
    tenantUsersActions: createTenantUsersActions(new SuperadminUsersRepository(client), store),
  };
}
