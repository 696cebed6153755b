import { useAtomValue } from "jotai";
import type { ReactNode } from "react";
import { Navigate, Outlet } from "react-router";
import { userAtom } from "../../../../core/session";
import { useSessionRestore } from "./useSessionRestore";

interface RoleGuardProps {
  allowedRoles: readonly string[];
  /** How the session is restored: the page-wide single-flight restore. */
  restore: () => Promise<void>;
  /** The signed-in effects, alive while an admitted user is inside. */
  effects: ReactNode;
}

/** Keeps signed-out visitors and users of other roles out of the sections. */
export function RoleGuard({ allowedRoles, restore, effects }: RoleGuardProps) {
  const { isPending } = useSessionRestore(restore);
  const user = useAtomValue(userAtom);

  if (isPending) {
    return (
      <div className="flex h-full w-full items-center justify-center bg-black text-sm text-white">
        Cargando sesión...
      </div>
    );
  }
  if (user === null) {
    return <Navigate to="/" replace />;
  }
  if (!allowedRoles.includes(user.role)) {
    return <Navigate to="/unauthorized" replace />;
  }
  return (
    <>
      {effects}
      <Outlet />
    </>
  );
}
