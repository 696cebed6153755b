import { useId, useState, type FormEvent } from "react";
import { Button } from "../../../core/controls/Button";
import { ModalDialog } from "../../../core/controls/ModalDialog";
import { checkCreateDashboard } from "../domain/createDashboardInput";
import type { CreateDashboardInput, DashboardSuggestion } from "../domain/dashboardModel";
import { TemplateGlyph } from "./templateGlyphs";

interface CreateDashboardDialogProps {
  /** The template to create from; none closes the dialog. */
  suggestion: DashboardSuggestion | null;
  onClose: () => void;
  onConfirm: (input: CreateDashboardInput) => void;
}

/** Names a new dashboard for the chosen template. */
export function CreateDashboardDialog({
  suggestion,
  onClose,
  onConfirm,
}: CreateDashboardDialogProps) {
  const [chosen, setChosen] = useState(suggestion);
  // Kept while the dialog fades out, so it does not go blank on its way out.
  const [shown, setShown] = useState(suggestion);
  const [name, setName] = useState(suggestion?.template.name ?? "");
  const [error, setError] = useState<string | null>(null);
  // Each choice, even of the template chosen last time, starts the form over from its name.
  if (suggestion !== chosen) {
    setChosen(suggestion);
    if (suggestion !== null) {
      setShown(suggestion);
      setName(suggestion.template.name);
      setError(null);
    }
  }
  const titleId = useId();
  const fieldId = useId();
  const errorId = useId();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (shown === null) return;
    const check = checkCreateDashboard(shown.template.slug, name);
    if (!check.ok) {
      setError(check.message);
      return;
    }
    onConfirm(check.input);
    onClose();
  };

  return (
    <ModalDialog isActive={suggestion !== null} onClose={onClose} labelledBy={titleId}>
      {shown === null ? null : (
        <form
          onSubmit={submit}
          noValidate
          className="flex w-[min(28rem,calc(100vw-2rem))] flex-col gap-4 rounded-2xl border border-zinc-800 bg-drawer p-6 shadow-2xl"
        >
          <div className="flex items-center gap-3">
            <span className="flex size-10 shrink-0 items-center justify-center rounded-xl border border-white/10 bg-white/[0.04] text-accent">
              <TemplateGlyph icon={shown.template.icon} />
            </span>
            <div className="min-w-0">
              <h2 id={titleId} className="text-base font-semibold text-white">
                Crear tablero
              </h2>
              <p className="truncate text-sm text-zinc-400">{shown.template.name}</p>
            </div>
          </div>
          <div className="flex flex-col gap-1.5">
            <label htmlFor={fieldId} className="text-xs font-medium text-zinc-300">
              Nombre del tablero
            </label>
            <input
              id={fieldId}
              value={name}
              placeholder={shown.template.name}
              onChange={(event) => setName(event.target.value)}
              aria-invalid={error !== null}
              aria-describedby={error !== null ? errorId : undefined}
              className="h-10 rounded-lg border border-zinc-800 bg-black px-3 text-sm text-white placeholder:text-zinc-600 focus:border-accent/60 focus:outline-none"
            />
            {error !== null ? (
              <p id={errorId} className="text-xs text-red-400">
                {error}
              </p>
            ) : null}
          </div>
          <div className="flex justify-end gap-2">
            <Button onClick={onClose}>Cancelar</Button>
            <Button type="submit" variant="primary">
              Crear tablero
            </Button>
          </div>
        </form>
      )}
    </ModalDialog>
  );
}
