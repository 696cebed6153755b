import { useAtomValue } from "jotai";
import { Bookmark } from "lucide-react";
import { useEffect } from "react";
import { savedChartsStateAtom } from "../state/studioAtoms";
import { HistoryCard } from "./HistoryCard";
import { RetryNotice } from "./RetryNotice";
import { useStudioFacade } from "./useStudioFacade";

/** The history drawer's content: the saved results, reloaded each time the drawer opens. */
export function HistoryPanel({ onOpenItem }: { onOpenItem: (id: string) => void }) {
  const facade = useStudioFacade();
  const { status, items } = useAtomValue(savedChartsStateAtom);

  // The content mounts with each opening of the drawer.
  useEffect(() => {
    void facade.loadSavedCharts();
  }, [facade]);

  if (items.length === 0 && (status === "IDLE" || status === "LOADING")) {
    return (
      <div role="status" aria-label="Cargando tu historial" className="flex flex-col gap-3">
        {[0, 1, 2].map((key) => (
          <div
            key={key}
            className="flex animate-pulse flex-col gap-3 rounded-xl border border-zinc-800 bg-panel p-4"
          >
            <div className="h-4 w-2/3 rounded bg-zinc-800" />
            <div className="h-3 w-full rounded bg-zinc-800/70" />
            <div className="h-3 w-1/2 rounded bg-zinc-800/70" />
          </div>
        ))}
      </div>
    );
  }
  if (items.length === 0 && status === "FAILED") {
    return (
      <RetryNotice
        title="No pudimos cargar tu historial"
        text="Puede ser un problema de conexión."
        onRetry={() => void facade.loadSavedCharts()}
      />
    );
  }
  if (items.length === 0) {
    return (
      <div className="flex flex-col items-center gap-3 px-4 py-10 text-center">
        <Bookmark aria-hidden="true" className="size-8 text-zinc-600" />
        <p className="text-sm font-medium text-white">Todavía no guardaste gráficos</p>
        <p className="text-sm text-zinc-400">
          {"Cuando un resultado te sirva, usa "}
          <strong className="font-medium text-accent">Guardar</strong>
          {" arriba a la derecha y lo encontrarás aquí."}
        </p>
      </div>
    );
  }
  return (
    <ul className="flex flex-col gap-3">
      {items.map((item, index) => (
        <li key={item.id}>
          <HistoryCard item={item} index={index} onOpen={onOpenItem} />
        </li>
      ))}
    </ul>
  );
}
