import { useAtomValue, useSetAtom } from "jotai";
import { Plus } from "lucide-react";
import { useState } from "react";
import type { TenantUser } from "../api/SuperadminUsersRepository";
import { joinPermissions } from "../domain/accountFormat";
import {
  createUserDialogOpenAtom,
  tenantUsersAtom,
  tenantUsersLoadingAtom,
} from "../state/accountAtoms";
import { viewerKeyOf } from "../usecases/tenantUsersActions";
import { Button } from "../../../core/controls/Button";
import { Card } from "./Card";
import { CreateUserDialog, type NewUser } from "./CreateUserDialog";
import { EditUserDialog, type UserChange } from "./EditUserDialog";
import { GeneratedPasswordDialog } from "./GeneratedPasswordDialog";

interface TenantUsersCardProps {
  tenantId: string;
  viewerId: string | number;
  isAdmin: boolean;
  onCreate: (user: NewUser) => Promise<boolean>;
  onSave: (change: UserChange) => Promise<boolean>;
}

export function TenantUsersCard({
  tenantId,
  viewerId,
  isAdmin,
  onCreate,
  onSave,
}: TenantUsersCardProps) {
  const held = useAtomValue(tenantUsersAtom);
  const loading = useAtomValue(tenantUsersLoadingAtom);
  const openCreate = useSetAtom(createUserDialogOpenAtom);
  const [editing, setEditing] = useState<TenantUser | null>(null);
  const users = held.viewerKey === viewerKeyOf(viewerId, tenantId) ? held.users : [];
  const columns = isAdmin ? 4 : 3;

  return (
    <Card
      title="Usuarios del tenant"
      titleId="account-tenant-users"
      className="lg:col-span-3"
      action={
        isAdmin && (
          <Button variant="primary" onClick={() => openCreate(true)}>
            <Plus aria-hidden="true" className="size-4" />
            Crear usuario
          </Button>
        )
      }
    >
      <div className="mt-5 overflow-x-auto rounded-xl border border-white/[0.06]">
        <table
          className="w-full text-left text-sm"
          aria-labelledby="account-tenant-users"
          aria-busy={loading}
        >
          <thead className="bg-white/[0.02] text-xs tracking-wide text-zinc-400 uppercase">
            <tr>
              <th scope="col" className="px-4 py-2.5 font-medium">
                Usuario
              </th>
              <th scope="col" className="px-4 py-2.5 font-medium">
                Rol
              </th>
              <th scope="col" className="px-4 py-2.5 font-medium">
                Permisos
              </th>
              {isAdmin && (
                <th scope="col" className="px-4 py-2.5 text-right font-medium">
                  Acciones
                </th>
              )}
            </tr>
          </thead>
          <tbody className="divide-y divide-white/[0.05]">
            {users.map((user) => (
              <tr key={user.userId} className="transition-colors hover:bg-white/[0.02]">
                <td className="px-4 py-3 font-medium text-zinc-100">{user.userName}</td>
                <td className="px-4 py-3">
                  <span className="inline-flex rounded-full border border-zinc-700 px-2 py-0.5 text-xs text-zinc-300">
                    {user.role}
                  </span>
                </td>
                <td className="px-4 py-3 text-zinc-400">{joinPermissions(user.permissions)}</td>
                {isAdmin && (
                  <td className="px-4 py-3 text-right">
                    <button
                      type="button"
                      onClick={() => setEditing(user)}
                      aria-label={`Editar ${user.userName}`}
                      className="rounded text-sm font-medium text-accent underline-offset-4 hover:text-accent-hover hover:underline focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent"
                    >
                      Editar
                    </button>
                  </td>
                )}
              </tr>
            ))}
            {users.length === 0 && !loading && (
              <tr>
                <td colSpan={columns} className="px-4 py-6 text-center text-sm text-zinc-400">
                  No hay usuarios para mostrar.
                </td>
              </tr>
            )}
            {users.length === 0 && loading && (
              <tr>
                <td colSpan={columns} className="px-4 py-4">
                  <div
                    aria-hidden="true"
                    className="h-3 w-1/3 animate-pulse rounded bg-white/[0.06]"
                  />
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>

      {isAdmin && (
        <>
          <CreateUserDialog onCreate={onCreate} />
          <EditUserDialog user={editing} onClose={() => setEditing(null)} onSave={onSave} />
          <GeneratedPasswordDialog />
        </>
      )}
    </Card>
  );
}
