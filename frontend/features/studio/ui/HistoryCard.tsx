import { ArrowRight, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { notices } from "../../../core/notices";
import type { SavedChartSummary } from "../domain/chartModel";
import { chartTypeChips } from "../domain/chartTypes";
import { chartCountText, relativeTimeText } from "../domain/historyTexts";
import { CHART_TYPE_ICONS } from "./chartTypeIcons";
import { useEntrance } from "./motion";
import { Hint } from "../../../core/controls/Hint";
import { useStudioFacade } from "./useStudioFacade";

interface HistoryCardProps {
  item: SavedChartSummary;
  /** Place in the list, from 0: later cards start their slide a little later. */
  index: number;
  onOpen: (id: string) => void;
  /** The clock the relative time is read against. */
  now?: () => number;
}

const SLIDE_IN: Keyframe[] = [
  { opacity: 0, transform: "translateY(8px)" },
  { opacity: 1, transform: "translateY(0)" },
];

/** One saved result in the history drawer: what it holds, and the ways to open or delete it. */
export function HistoryCard({ item, index, onOpen, now = Date.now }: HistoryCardProps) {
  const facade = useStudioFacade();
  const [confirming, setConfirming] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const cardRef = useRef<HTMLElement>(null);
  const trashRef = useRef<HTMLButtonElement>(null);
  // Leaving the confirmation removes the focused button; the trash takes focus in its place
  // so the keyboard stays on the card (and inside the drawer).
  const backToTrash = useRef(false);
  useEffect(() => {
    if (!confirming && backToTrash.current) {
      backToTrash.current = false;
      trashRef.current?.focus();
    }
  }, [confirming]);
  const leaveConfirmation = () => {
    backToTrash.current = true;
    setConfirming(false);
  };
  useEntrance(cardRef, SLIDE_IN, {
    duration: 260,
    delay: Math.min(index, 8) * 30,
    easing: "cubic-bezier(0.22, 1, 0.36, 1)",
    fill: "backwards",
  });

  const remove = async () => {
    setDeleting(true);
    try {
      // On success the card leaves the list with the item.
      await facade.deleteSavedChart(item.id);
    } catch {
      notices.error({
        title: "No se pudo eliminar",
        description: "Inténtalo de nuevo en unos segundos.",
      });
      leaveConfirmation();
    } finally {
      setDeleting(false);
    }
  };

  const chips = chartTypeChips(item.chartTypes);
  return (
    <article
      ref={cardRef}
      aria-label={item.title}
      className="flex flex-col gap-3 rounded-xl border border-zinc-800 bg-panel p-4"
    >
      <div className="flex flex-col gap-1">
        <h3 className="text-sm font-medium text-white">{item.title}</h3>
        {item.reply !== "" ? (
          <p className="line-clamp-2 text-xs leading-relaxed text-zinc-400">{item.reply}</p>
        ) : null}
      </div>
      <p
        data-testid="history-card-summary"
        className="flex flex-wrap items-center gap-1.5 text-xs text-zinc-400"
      >
        {chips.map(({ name, label, icon }) => {
          const Icon = CHART_TYPE_ICONS[icon];
          return (
            <span
              key={name}
              className="inline-flex items-center gap-1 rounded-full border border-zinc-800 bg-white/[0.03] px-2 py-0.5 text-zinc-300"
            >
              <Icon aria-hidden="true" className="size-3" />
              {label}
            </span>
          );
        })}
        <span>
          {"· "}
          {chartCountText(item.chartCount)}
          {" · "}
          {relativeTimeText(item.createdAt, now())}
        </span>
      </p>
      <div className="flex items-center justify-between gap-2">
        {confirming ? (
          <div
            role="group"
            aria-label="Confirmar eliminación"
            className="flex items-center gap-2 text-xs"
          >
            <span className="text-zinc-300">¿Eliminar?</span>
            <button
              type="button"
              disabled={deleting}
              onClick={() => void remove()}
              className="h-7 rounded-md bg-red-600 px-2.5 font-medium text-white transition-colors hover:bg-red-500 focus-visible:outline-2 focus-visible:outline-red-400 disabled:cursor-not-allowed disabled:opacity-60"
            >
              {deleting ? "Eliminando…" : "Sí, eliminar"}
            </button>
            <button
              type="button"
              disabled={deleting}
              autoFocus
              onClick={leaveConfirmation}
              className="h-7 rounded-md px-2.5 text-zinc-300 transition-colors hover:bg-white/5 hover:text-white focus-visible:outline-2 focus-visible:outline-accent disabled:cursor-not-allowed disabled:opacity-60"
            >
              Cancelar
            </button>
          </div>
        ) : (
          <Hint text="Eliminar" side="top">
            {(tooltipId) => (
              <button
                ref={trashRef}
                type="button"
                aria-label={`Eliminar "${item.title}"`}
                aria-describedby={tooltipId}
                onClick={() => setConfirming(true)}
                className="flex size-7 items-center justify-center rounded-md text-zinc-400 transition-colors hover:bg-red-500/10 hover:text-red-400 focus-visible:outline-2 focus-visible:outline-accent"
              >
                <Trash2 aria-hidden="true" className="size-4" />
              </button>
            )}
          </Hint>
        )}
        {confirming ? null : (
          <button
            type="button"
            onClick={() => onOpen(item.id)}
            className="inline-flex h-7 items-center gap-1 rounded-md px-2.5 text-xs font-medium text-zinc-200 transition-colors hover:bg-white/5 hover:text-white focus-visible:outline-2 focus-visible:outline-accent"
          >
            Ver
            <ArrowRight aria-hidden="true" className="size-3.5" />
          </button>
        )}
      </div>
    </article>
  );
}
