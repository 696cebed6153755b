import { Field, Label } from "@headlessui/react";
import { X } from "lucide-react";
import { StyledSelect } from "../../../core/controls/StyledSelect";
import { PERMISSION_OPTIONS, PERMISSION_PLACEHOLDER } from "./panelOptions";

interface PermissionPickerProps {
  permissions: readonly string[];
  onChange: (permissions: string[]) => void;
}

/** Adds permissions from a list (each once) and shows the chosen ones as removable chips. */
export function PermissionPicker({ permissions, onChange }: PermissionPickerProps) {
  return (
    <Field className="flex flex-col gap-1.5">
      <Label className="text-sm font-medium text-zinc-300">Permisos</Label>
      <StyledSelect
        list={PERMISSION_OPTIONS}
        value={PERMISSION_PLACEHOLDER}
        placeholder={PERMISSION_PLACEHOLDER.name}
        onChange={(item) => {
          if (!permissions.includes(item.id)) onChange([...permissions, item.id]);
        }}
      />
      {permissions.length > 0 && (
        <ul aria-label="Permisos elegidos" className="mt-1 flex flex-wrap gap-1.5">
          {permissions.map((permission) => (
            <li
              key={permission}
              className="inline-flex items-center gap-1 rounded-full border border-zinc-700 bg-white/5 py-0.5 pr-1 pl-2.5 text-xs text-zinc-100"
            >
              {permission}
              <button
                type="button"
                aria-label={`Quitar ${permission}`}
                onClick={() => onChange(permissions.filter((p) => p !== permission))}
                className="rounded-full p-0.5 text-zinc-400 transition-colors hover:bg-white/10 hover:text-white focus-visible:outline-1 focus-visible:outline-accent"
              >
                <X aria-hidden="true" className="size-3" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </Field>
  );
}
