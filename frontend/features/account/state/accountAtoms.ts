import { userScopedAtom } from "../../../core/state";
import type { TenantUser } from "../api/SuperadminUsersRepository";

/**
 * The tenant users as last loaded, with whom they were loaded for. The list outlives the
 * account page, but it is only shown to the same viewer of the same tenant, so a user who
 * signs in after someone else on this window never sees the previous one's list.
 */
export interface TenantUsersState {
  viewerKey: string;
  users: TenantUser[];
}

export const tenantUsersAtom = userScopedAtom<TenantUsersState>({ viewerKey: "", users: [] });

export const tenantUsersLoadingAtom = userScopedAtom(false);

export const createUserDialogOpenAtom = userScopedAtom(false);

/** The password of the user just created, shown until the administrator closes it. */
export const generatedPasswordAtom = userScopedAtom<string | null>(null);
