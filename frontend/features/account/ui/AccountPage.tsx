import { useAtomValue, useStore } from "jotai";
import { useEffect } from "react";
import { useNavigate } from "react-router";
import {
  Role,
  SessionStore,
  sessionAtom,
  signOut,
  tenantIdOf,
  userAtom,
} from "../../../core/session";
import { useExecutors } from "../../../core/registry";
import type { AccountExecutors } from "../usecases/accountExecutors";
import type { NewUser } from "./CreateUserDialog";
import type { UserChange } from "./EditUserDialog";
import { ProfileCard } from "./ProfileCard";
import { SignOutCard } from "./SignOutCard";
import { TenantUsersCard } from "./TenantUsersCard";

/** "/account": the signed-in profile, sign-out, and the tenant's users. */
export function AccountPage() {
  const actions = useExecutors<Pick<AccountExecutors, "tenantUsersActions">>().tenantUsersActions;
  const user = useAtomValue(userAtom);
  const session = useAtomValue(sessionAtom);
  const store = useStore();
  const navigate = useNavigate();
  // The session cell mirrors the stored credentials, so a renewed token is seen here too.
  const tenantId = tenantIdOf(session?.accessToken ?? SessionStore.getAccessToken());
  const viewerId = user?.id ?? "";
  const isAdmin = user?.role === Role.ADMIN;

  useEffect(() => {
    if (tenantId !== "") {
      void actions.loadUsers(tenantId, viewerId);
    }
  }, [actions, tenantId, viewerId]);

  const handleSignOut = () => {
    SessionStore.clear();
    signOut(store);
    navigate("/", { replace: true });
  };

  const create = (newUser: NewUser) =>
    actions.createUser(
      {
        tenantId,
        userName: newUser.userName,
        role: newUser.role,
        permissions: newUser.permissions,
      },
      viewerId,
    );
  const save = (change: UserChange) => actions.updateUser(change, tenantId, viewerId);

  return (
    <div className="mx-auto w-full max-w-5xl px-8 py-10">
      <header>
        <h1 className="text-2xl font-semibold tracking-tight text-white">Mi cuenta</h1>
        <p className="mt-1 text-sm text-zinc-400">Gestiona tu información y tu sesión.</p>
      </header>
      <div className="mt-8 grid grid-cols-1 gap-5 lg:grid-cols-3">
        {user !== null && <ProfileCard user={user} tenantId={tenantId} />}
        <SignOutCard onSignOut={handleSignOut} />
        <TenantUsersCard
          tenantId={tenantId}
          viewerId={viewerId}
          isAdmin={isAdmin}
          onCreate={create}
          onSave={save}
        />
      </div>
    </div>
  );
}
