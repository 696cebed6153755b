import type { StoredUser } from "../../../core/session";
import { MISSING, formatCreatedAt, joinPermissions } from "../domain/accountFormat";

interface ProfileCardProps {
  user: StoredUser;
  tenantId: string;
}

/** Who is signed in, as the session knows it. */
export function ProfileCard({ user, tenantId }: ProfileCardProps) {
  // Identifiers are set in a narrow monospace face so a UUID fits on one line.
  const rows: [string, string, boolean][] = [
    ["Usuario", user.username, false],
    ["ID de usuario", String(user.id), true],
    ["Rol", user.role, false],
    ["Tenant ID", tenantId === "" ? MISSING : tenantId, tenantId !== ""],
    ["Creado", formatCreatedAt(user.createdAt), false],
  ];
  if (user.permissions.length > 0) {
    rows.push(["Permisos", joinPermissions(user.permissions), false]);
  }

  return (
    <section
      aria-label="Perfil"
      className="rounded-2xl border border-white/[0.07] bg-panel p-6 lg:col-span-2"
    >
      <div className="flex items-center gap-4">
        <div
          aria-hidden="true"
          className="size-14 shrink-0 rounded-full bg-gradient-to-br from-zinc-700 to-zinc-900 ring-1 ring-white/10"
        />
        <div className="min-w-0">
          <p className="truncate text-lg font-semibold text-white">{user.username}</p>
          <span className="mt-1 inline-flex items-center rounded-full border border-accent/30 bg-accent/10 px-2 py-0.5 text-xs font-medium text-accent">
            {user.role}
          </span>
        </div>
      </div>
      <dl className="mt-6 grid grid-cols-1 gap-x-8 gap-y-4 border-t border-white/[0.06] pt-5 sm:grid-cols-2">
        {rows.map(([label, value, identifier]) => (
          <div key={label} className="min-w-0">
            <dt className="text-xs font-medium tracking-wide text-zinc-400 uppercase">{label}</dt>
            <dd
              className={`mt-1 text-zinc-100 [overflow-wrap:anywhere] ${
                identifier ? "font-mono text-xs leading-5" : "text-sm"
              }`}
            >
              {value}
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
