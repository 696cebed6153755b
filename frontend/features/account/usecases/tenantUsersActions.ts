import type { AppStore } from "../../../core/state";
import type {
  CreateUserRequest,
  SuperadminUsersRepository,
  UpdateUserRequest,
} from "../api/SuperadminUsersRepository";
import {
  createUserDialogOpenAtom,
  generatedPasswordAtom,
  tenantUsersAtom,
  tenantUsersLoadingAtom,
} from "../state/accountAtoms";

export function viewerKeyOf(viewerId: string | number, tenantId: string): string {
  return `${String(viewerId)}\u0000${tenantId}`;
}

/**
 * What the account page does with the tenant's users. Failures are only logged: the page
 * keeps the list it holds and the dialogs stay as they are, so nothing typed is lost.
 */
export function createTenantUsersActions(
  repository: Pick<SuperadminUsersRepository, "listUsers" | "createUser" | "updateUser">,
  store: AppStore,
) {
  async function loadUsers(tenantId: string, viewerId: string | number): Promise<void> {
    const viewerKey = viewerKeyOf(viewerId, tenantId);
    if (store.get(tenantUsersAtom).viewerKey !== viewerKey) {
      store.set(tenantUsersAtom, { viewerKey, users: [] });
    }
    store.set(tenantUsersLoadingAtom, true);
    try {
      const users = await repository.listUsers(tenantId);
      store.set(tenantUsersAtom, { viewerKey, users });
    } catch (error) {
      console.error("[account] could not load the tenant users", error);
    } finally {
      store.set(tenantUsersLoadingAtom, false);
    }
  }

  /** True when the user was created; the generated password is then on display. */
  async function createUser(request: CreateUserRequest, viewerId: string | number) {
    try {
      const password = await repository.createUser(request);
      store.set(generatedPasswordAtom, password);
      store.set(createUserDialogOpenAtom, false);
      void loadUsers(request.tenantId, viewerId);
      return true;
    } catch (error) {
      console.error("[account] could not create the user", error);
      return false;
    }
  }

  /** True when the change was saved. */
  async function updateUser(
    request: UpdateUserRequest,
    tenantId: string,
    viewerId: string | number,
  ): Promise<boolean> {
    try {
      await repository.updateUser(request);
      void loadUsers(tenantId, viewerId);
      return true;
    } catch (error) {
      console.error("[account] could not update the user", error);
      return false;
    }
  }

  return { loadUsers, createUser, updateUser };
}

export type TenantUsersActions = ReturnType<typeof createTenantUsersActions>;
