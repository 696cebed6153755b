import { Field, Label } from "@headlessui/react";
import type { PanelRole } from "../api/SuperadminUsersRepository";
import { StyledSelect } from "../../../core/controls/StyledSelect";
import { ROLE_OPTIONS, roleOption } from "./panelOptions";

interface RolePickerProps {
  role: PanelRole;
  onChange: (role: PanelRole) => void;
}

export function RolePicker({ role, onChange }: RolePickerProps) {
  return (
    <Field className="flex flex-col gap-1.5">
      <Label className="text-sm font-medium text-zinc-300">Rol</Label>
      <StyledSelect
        list={ROLE_OPTIONS}
        value={roleOption(role)}
        onChange={(item) => onChange(item.id)}
      />
    </Field>
  );
}
