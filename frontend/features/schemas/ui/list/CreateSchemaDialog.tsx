import { useId } from "react";
import { Button } from "../../../../core/controls/Button";
import { ModalDialog } from "../../../../core/controls/ModalDialog";

interface CreateSchemaDialogProps {
  isOpen: boolean;
  name: string;
  onNameChange: (name: string) => void;
  /** The list's error line, which this dialog shows too while it is open. */
  error: string;
  creating: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

/** "Nuevo schema": one name field; Enter or "Aceptar" creates the schema. */
export function CreateSchemaDialog(props: CreateSchemaDialogProps) {
  const ids = useId();
  return (
    <ModalDialog isActive={props.isOpen} onClose={props.onClose} labelledBy={`${ids}-title`}>
      <form
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          props.onSubmit();
        }}
        className="w-[26rem] max-w-full rounded-2xl border border-white/10 bg-panel p-6 shadow-2xl shadow-black/70"
      >
        <h2 id={`${ids}-title`} className="text-lg font-semibold text-white">
          Nuevo schema
        </h2>
        <div className="mt-5 flex flex-col gap-1.5">
          <label htmlFor={`${ids}-name`} className="text-sm font-medium text-zinc-300">
            Nombre del schema
          </label>
          <input
            id={`${ids}-name`}
            type="text"
            // The dialog exists to take this one value.
            autoFocus
            placeholder="Mi proyecto"
            autoComplete="off"
            spellCheck={false}
            value={props.name}
            aria-invalid={props.error !== ""}
            aria-describedby={props.error !== "" ? `${ids}-error` : undefined}
            onChange={(event) => props.onNameChange(event.target.value)}
            className="h-9 w-full rounded-lg border border-zinc-800 bg-transparent px-3 text-sm text-white transition-colors placeholder:text-zinc-500 hover:border-zinc-700 focus:border-accent/70 focus:ring-2 focus:ring-accent/20 focus:outline-none"
          />
          {props.error !== "" && (
            <p id={`${ids}-error`} role="alert" className="text-sm text-red-400">
              {props.error}
            </p>
          )}
        </div>
        <div className="mt-6 flex justify-end gap-2">
          <Button onClick={props.onClose}>Cancelar</Button>
          <Button type="submit" variant="primary" disabled={props.creating}>
            Aceptar
          </Button>
        </div>
      </form>
    </ModalDialog>
  );
}
