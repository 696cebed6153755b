import { useAtomValue } from "jotai";
import { Bookmark, BookmarkCheck, LoaderCircle, TriangleAlert } from "lucide-react";
import { notices } from "../../../core/notices";
import type { ChartBlock } from "../domain/chartModel";
import { blockSaveStatusAtom } from "../state/studioAtoms";
import { messageOr } from "./noticeTexts";
import { useStudioFacade } from "./useStudioFacade";

const LABEL = "inline-flex h-8 items-center gap-1.5 rounded-lg px-2.5 text-xs font-medium";

/** The save control of one result block, drawn from the block's save status. */
export function SaveBlockButton({ block }: { block: ChartBlock }) {
  const facade = useStudioFacade();
  const status = useAtomValue(blockSaveStatusAtom)[block.id]?.status ?? "UNSAVED";

  const save = () => {
    facade.saveChartBlock(block).then(
      () =>
        notices.success({
          title: "Gráficos guardados",
          description: "Los encuentras en el historial del Studio.",
        }),
      (error: unknown) =>
        notices.error({
          title: "No se pudieron guardar",
          description: messageOr(error, "Inténtalo de nuevo en unos segundos."),
        }),
    );
  };

  if (status === "SAVED") {
    return (
      <span role="status" className={`${LABEL} text-accent`}>
        <BookmarkCheck aria-hidden="true" className="size-4" />
        Guardado
      </span>
    );
  }
  if (status === "SAVING") {
    return (
      <span role="status" className={`${LABEL} text-zinc-300`}>
        <LoaderCircle aria-hidden="true" className="size-4 animate-spin" />
        Guardando…
      </span>
    );
  }
  if (status === "FAILED") {
    return (
      <button
        type="button"
        onClick={save}
        className={`${LABEL} border border-amber-500/40 text-amber-400 transition-colors hover:bg-amber-500/10 focus-visible:outline-2 focus-visible:outline-amber-400`}
      >
        <TriangleAlert aria-hidden="true" className="size-4" />
        Reintentar
      </button>
    );
  }
  return (
    <button
      type="button"
      onClick={save}
      className={`${LABEL} border border-zinc-800 text-zinc-200 transition-colors hover:border-zinc-700 hover:bg-white/5 hover:text-white focus-visible:outline-2 focus-visible:outline-accent`}
    >
      <Bookmark aria-hidden="true" className="size-4" />
      Guardar
    </button>
  );
}
