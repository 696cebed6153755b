import { useId, useState } from "react";
import type { PanelRole, TenantUser } from "../api/SuperadminUsersRepository";
import { Button } from "../../../core/controls/Button";
import { ModalDialog } from "../../../core/controls/ModalDialog";
import { DialogPanel } from "./DialogPanel";
import { PermissionPicker } from "./PermissionPicker";
import { RolePicker } from "./RolePicker";
import { roleOption } from "./panelOptions";

export interface UserChange {
  userId: string;
  role: PanelRole;
  permissions: string[];
}

interface EditUserDialogProps {
  /** The row being edited; null while closed. */
  user: TenantUser | null;
  onClose: () => void;
  /** Resolves true when the change was saved. */
  onSave: (change: UserChange) => Promise<boolean>;
}

interface Draft {
  userId: string;
  userName: string;
  role: PanelRole;
  permissions: string[];
}

function draftOf(user: TenantUser): Draft {
  return {
    userId: user.userId,
    userName: user.userName,
    role: roleOption(user.role).id,
    permissions: [...(user.permissions ?? [])],
  };
}

export function EditUserDialog({ user, onClose, onSave }: EditUserDialogProps) {
  const ids = useId();
  const [draft, setDraft] = useState<Draft | null>(user === null ? null : draftOf(user));
  const [editing, setEditing] = useState<TenantUser | null>(user);
  const [sending, setSending] = useState(false);

  // A newly opened row starts from its saved values; closing keeps the last draft on
  // screen while the dialog fades out.
  if (user !== editing) {
    setEditing(user);
    if (user !== null) setDraft(draftOf(user));
  }

  const save = async () => {
    if (draft === null) return;
    setSending(true);
    try {
      const saved = await onSave({
        userId: draft.userId,
        role: draft.role,
        permissions: draft.permissions,
      });
      if (saved) onClose();
    } finally {
      setSending(false);
    }
  };

  return (
    <ModalDialog isActive={user !== null} onClose={onClose} labelledBy={`${ids}-title`}>
      {draft !== null && (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <DialogPanel
            titleId={`${ids}-title`}
            title="Editar usuario"
            subtitle={draft.userName}
            footer={
              <>
                <Button onClick={onClose}>Cancelar</Button>
                <Button type="submit" variant="primary" disabled={sending}>
                  Guardar
                </Button>
              </>
            }
          >
            <RolePicker role={draft.role} onChange={(role) => setDraft({ ...draft, role })} />
            <PermissionPicker
              permissions={draft.permissions}
              onChange={(permissions) => setDraft({ ...draft, permissions })}
            />
          </DialogPanel>
        </form>
      )}
    </ModalDialog>
  );
}
