import { PERMISSIONS } from "../../../core/session";
import type { PanelRole } from "../api/SuperadminUsersRepository";
import type { SelectItem } from "../../../core/controls/StyledSelect";

export const ROLE_OPTIONS: readonly (SelectItem & { id: PanelRole })[] = [
  { id: "USER", name: "USER" },
  { id: "ADMIN", name: "ADMIN" },
];

export const PERMISSION_OPTIONS: readonly SelectItem[] = PERMISSIONS.map((p) => ({
  id: p,
  name: p,
}));

/** Shown on the permission picker at every render, so it always reads as an "add" picker. */
export const PERMISSION_PLACEHOLDER: SelectItem = { id: "", name: "Seleccionar permiso" };

/** The option object of a role, so the chooser marks it as chosen; USER for anything unknown. */
export function roleOption(role: string | null | undefined) {
  const upper = (role ?? "").replace(/^@/, "").toUpperCase();
  return ROLE_OPTIONS.find((option) => option.id === upper) ?? ROLE_OPTIONS[0]!;
}
