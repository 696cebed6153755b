import { useAtomValue } from "jotai";
import { FileSpreadsheet } from "lucide-react";
import { stagedFileNameAtom, uploadProgressAtom } from "../state/loaderAtoms";

/** The state word of the staged document at a given progress. */
export function stageWord(progress: number): string {
  if (progress >= 100) return "Completado";
  return progress > 0 ? "Procesando" : "En staging";
}

/** The staged document: its name, where its upload stands, and a progress bar. */
export function DocumentStatusCard() {
  const progress = useAtomValue(uploadProgressAtom);
  const name = useAtomValue(stagedFileNameAtom);
  const done = progress >= 100;
  return (
    <section
      aria-label="Documento en carga"
      className="rounded-2xl border border-zinc-800 bg-panel px-5 py-4"
    >
      <div className="flex items-center gap-3">
        <FileSpreadsheet aria-hidden="true" className="size-5 shrink-0 text-zinc-400" />
        <span className="min-w-0 flex-1 truncate text-sm text-white">{name}</span>
        <span
          data-testid="document-stage"
          className={`text-xs font-medium ${done ? "text-accent" : "text-zinc-400"}`}
        >
          {stageWord(progress)}
        </span>
      </div>
      <div className="mt-3 flex items-center justify-between text-xs text-zinc-400">
        <span>Estado del documento</span>
        <span data-testid="document-progress" className="tabular-nums text-zinc-300">
          {progress}%
        </span>
      </div>
      <div
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={progress}
        aria-label="Progreso de la subida"
        className="mt-2 h-1 overflow-hidden rounded-full bg-zinc-800"
      >
        <div
          className="h-full rounded-full bg-accent transition-[width] duration-500 ease-out"
          style={{ width: `${progress}%` }}
        />
      </div>
      {done && <p className="mt-3 text-xs text-green-400">Documento subido correctamente</p>}
    </section>
  );
}
