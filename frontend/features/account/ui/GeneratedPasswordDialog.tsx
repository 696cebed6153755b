import { useAtom } from "jotai";
import { useId, useState } from "react";
import { generatedPasswordAtom } from "../state/accountAtoms";
import { Button } from "../../../core/controls/Button";
import { ModalDialog } from "../../../core/controls/ModalDialog";
import { DialogPanel } from "./DialogPanel";

/** Shows the password the backend generated for a new user, once. */
export function GeneratedPasswordDialog() {
  const [password, setPassword] = useAtom(generatedPasswordAtom);
  const [shown, setShown] = useState(password);
  const ids = useId();
  // Keep the last password on screen while the dialog fades out.
  if (password !== null && password !== shown) {
    setShown(password);
  }
  const close = () => setPassword(null);

  return (
    <ModalDialog isActive={password !== null} onClose={close} labelledBy={`${ids}-title`}>
      <DialogPanel
        titleId={`${ids}-title`}
        title="Contraseña generada"
        footer={
          <Button variant="primary" onClick={close}>
            Cerrar
          </Button>
        }
      >
        <output
          data-testid="generated-password"
          className="block rounded-lg border border-accent/25 bg-black px-4 py-3 font-mono text-base tracking-wide break-all text-accent select-all"
        >
          {shown ?? ""}
        </output>
      </DialogPanel>
    </ModalDialog>
  );
}
