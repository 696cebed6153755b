import { useAtom } from "jotai";
import { useId, useState } from "react";
import type { PanelRole } from "../api/SuperadminUsersRepository";
import { createUserDialogOpenAtom } from "../state/accountAtoms";
import { Button } from "../../../core/controls/Button";
import { ModalDialog } from "../../../core/controls/ModalDialog";
import { DialogPanel } from "./DialogPanel";
import { PermissionPicker } from "./PermissionPicker";
import { RolePicker } from "./RolePicker";

export interface NewUser {
  userName: string;
  role: PanelRole;
  permissions: string[];
}

interface CreateUserDialogProps {
  /** Resolves true when the user was created; the form then starts over. */
  onCreate: (user: NewUser) => Promise<boolean>;
}

const EMPTY: NewUser = { userName: "", role: "USER", permissions: [] };

export function CreateUserDialog({ onCreate }: CreateUserDialogProps) {
  const [isOpen, setOpen] = useAtom(createUserDialogOpenAtom);
  const [form, setForm] = useState<NewUser>(EMPTY);
  const [sending, setSending] = useState(false);
  const ids = useId();

  const close = () => setOpen(false);
  const create = async () => {
    setSending(true);
    try {
      if (await onCreate(form)) setForm(EMPTY);
    } finally {
      setSending(false);
    }
  };

  return (
    <ModalDialog isActive={isOpen} onClose={close} labelledBy={`${ids}-title`}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <DialogPanel
          titleId={`${ids}-title`}
          title="Crear usuario"
          footer={
            <>
              <Button onClick={close}>Cancelar</Button>
              <Button type="submit" variant="primary" disabled={sending}>
                Crear
              </Button>
            </>
          }
        >
          <div className="flex flex-col gap-1.5">
            <label htmlFor={`${ids}-name`} className="text-sm font-medium text-zinc-300">
              Nombre de usuario
            </label>
            <input
              id={`${ids}-name`}
              type="text"
              placeholder="Usuario"
              autoComplete="off"
              spellCheck={false}
              value={form.userName}
              onChange={(event) => setForm({ ...form, userName: event.target.value })}
              className="h-9 w-full rounded-lg border border-zinc-800 bg-transparent px-3 text-sm text-white transition-colors placeholder:text-zinc-500 hover:border-zinc-700 focus:border-accent/70 focus:ring-2 focus:ring-accent/20 focus:outline-none"
            />
          </div>
          <RolePicker role={form.role} onChange={(role) => setForm({ ...form, role })} />
          <PermissionPicker
            permissions={form.permissions}
            onChange={(permissions) => setForm({ ...form, permissions })}
          />
        </DialogPanel>
      </form>
    </ModalDialog>
  );
}
