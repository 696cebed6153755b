import { Eye, Trash2 } from "lucide-react";
import { useId } from "react";
import type { DashboardInstance } from "../domain/dashboardModel";

const DATE = new Intl.DateTimeFormat("es-PE");

function createdOn(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? "" : DATE.format(date);
}

const ICON_BUTTON =
  "flex size-8 items-center justify-center rounded-lg text-zinc-400 transition-colors focus-visible:outline-2 focus-visible:outline-accent";

interface DashboardRowProps {
  instance: DashboardInstance;
  onOpen: (id: string) => void;
  onDelete: (id: string) => void;
}

/** One of the user's dashboards in the list; the main one looks like any other. */
export function DashboardRow({ instance, onOpen, onDelete }: DashboardRowProps) {
  // The buttons are alike on every row: the name tells a screen reader which one it is.
  const nameId = useId();
  return (
    <article className="flex items-center gap-3 rounded-xl border border-zinc-800 bg-panel px-4 py-3">
      <div className="min-w-0 flex-1">
        <h3 id={nameId} className="truncate text-sm font-medium text-white">
          {instance.name}
        </h3>
        <p className="truncate text-xs text-zinc-400">
          {instance.templateSlug} · {instance.widgets?.length ?? 0} gráfico(s) ·{" "}
          {createdOn(instance.createdAt)}
        </p>
      </div>
      <button
        type="button"
        title="Ver tablero"
        aria-label="Ver tablero"
        aria-describedby={nameId}
        onClick={() => onOpen(instance.id)}
        className={`${ICON_BUTTON} hover:bg-white/5 hover:text-white`}
      >
        <Eye aria-hidden="true" className="size-4" />
      </button>
      <button
        type="button"
        title="Eliminar tablero"
        aria-label="Eliminar tablero"
        aria-describedby={nameId}
        onClick={() => onDelete(instance.id)}
        className={`${ICON_BUTTON} hover:bg-red-500/10 hover:text-red-400`}
      >
        <Trash2 aria-hidden="true" className="size-4" />
      </button>
    </article>
  );
}
