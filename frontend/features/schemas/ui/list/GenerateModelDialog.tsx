import { TriangleAlert } from "lucide-react";
import { useId } from "react";
import { Button } from "../../../../core/controls/Button";
import { ModalDialog } from "../../../../core/controls/ModalDialog";
import { Spinner } from "../../../../core/controls/Spinner";

interface GenerateModelDialogProps {
  isOpen: boolean;
  /** Kept after closing, so the fading dialog still reads right. */
  schemaName: string;
  /**
   * The list's error line. The list lies blurred under the dialog, so a failed generation
   * is repeated here where it can be read.
   */
  error: string;
  generating: boolean;
  onGenerate: () => void;
  onClose: () => void;
}

/** The confirmation before a schema becomes a data model, after which it cannot change. */
export function GenerateModelDialog(props: GenerateModelDialogProps) {
  const ids = useId();
  const { isOpen } = props;
  return (
    <ModalDialog isActive={isOpen} onClose={props.onClose} labelledBy={`${ids}-title`}>
      <div className="w-[28rem] max-w-full rounded-2xl border border-white/10 bg-panel p-6 shadow-2xl shadow-black/70">
        <div className="flex items-center gap-3">
          <span className="flex size-10 shrink-0 items-center justify-center rounded-full bg-amber-500/10 text-amber-400">
            <TriangleAlert aria-hidden="true" className="size-5" />
          </span>
          <h2 id={`${ids}-title`} className="text-lg font-semibold text-white">
            Generar modelo de datos
          </h2>
        </div>
        <p className="mt-4 text-sm leading-relaxed text-zinc-300">
          Se generará el modelo de datos de{" "}
          <strong className="font-semibold text-white">{props.schemaName}</strong>: se crearán las
          tablas y el modelo semántico. El schema quedará en{" "}
          <strong className="font-semibold text-amber-300">solo lectura</strong>.
        </p>
        {isOpen && props.error !== "" && (
          <p role="alert" className="mt-3 text-sm text-red-400">
            {props.error}
          </p>
        )}
        <div className="mt-6 flex justify-end gap-2">
          <Button onClick={props.onClose}>Cancelar</Button>
          <Button variant="primary" onClick={props.onGenerate} disabled={props.generating}>
            {props.generating && <Spinner />}
            Generar
          </Button>
        </div>
      </div>
    </ModalDialog>
  );
}
