import { CloseButton } from "./CloseButton";
import { useEffect, useId, useState } from "react";
import { ModalDialog } from "../../../core/controls/ModalDialog";
import type { SavedChart } from "../domain/chartModel";
import { savedAtText } from "../domain/historyTexts";
import { ChartCard } from "./ChartCard";
import { RetryNotice } from "./RetryNotice";
import { useStudioFacade } from "./useStudioFacade";

interface SavedChartViewerProps {
  /** The saved result to show, or null when the viewer is closed. */
  itemId: string | null;
  onClose: () => void;
}

type Answer =
  | { request: number; chart: SavedChart; failed?: undefined }
  | { request: number; chart?: undefined; failed: true };

/**
 * One saved result over the whole window. Every opening (and every retry) reads it again;
 * an answer counts only for the request it belongs to, so one that arrives after the viewer
 * moved on or closed is dropped. While it fades out it keeps showing what it showed.
 */
export function SavedChartViewer({ itemId, onClose }: SavedChartViewerProps) {
  const facade = useStudioFacade();
  const titleId = useId();
  const [lastItem, setLastItem] = useState<string | null>(null);
  const [request, setRequest] = useState(0);
  const [answer, setAnswer] = useState<Answer | null>(null);

  if (itemId !== lastItem) {
    setLastItem(itemId);
    if (itemId !== null) {
      setRequest(request + 1);
    }
  }

  useEffect(() => {
    if (itemId === null) {
      return;
    }
    let current = true;
    facade.getSavedChart(itemId).then(
      (chart) => {
        if (current) setAnswer({ request, chart });
      },
      () => {
        if (current) setAnswer({ request, failed: true });
      },
    );
    return () => {
      current = false;
    };
  }, [facade, itemId, request]);

  const settled = answer !== null && answer.request === request ? answer : null;
  const chart = settled?.chart;
  const title = chart?.title ?? "Gráficos guardados";

  return (
    <ModalDialog isActive={itemId !== null} onClose={onClose} labelledBy={titleId}>
      <div className="flex max-h-[86vh] w-[min(1120px,92vw)] flex-col overflow-hidden rounded-2xl border border-zinc-800 bg-drawer shadow-2xl shadow-black/60">
        <header className="flex items-start gap-3 border-b border-zinc-800/80 px-6 py-4">
          <div className="min-w-0 flex-1">
            {settled === null ? (
              <>
                <h2 id={titleId} className="sr-only">
                  {title}
                </h2>
                <div aria-hidden="true" className="flex animate-pulse flex-col gap-2">
                  <div className="h-5 w-64 rounded bg-zinc-800" />
                  <div className="h-3 w-40 rounded bg-zinc-800/70" />
                </div>
              </>
            ) : (
              <>
                <h2 id={titleId} className="truncate text-base font-semibold text-white">
                  {title}
                </h2>
                {chart !== undefined ? (
                  <p className="mt-1 text-xs text-zinc-400">
                    Guardado el {savedAtText(chart.createdAt)}
                  </p>
                ) : null}
              </>
            )}
          </div>
          <CloseButton onClose={onClose} />
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto px-6 py-5">
          {settled === null ? (
            <div
              role="status"
              aria-label="Cargando gráficos"
              className="grid animate-pulse grid-cols-1 gap-4 md:grid-cols-2"
            >
              {[0, 1].map((key) => (
                <div key={key} className="h-72 rounded-xl border border-zinc-800 bg-panel" />
              ))}
            </div>
          ) : chart === undefined ? (
            <RetryNotice
              title="No pudimos abrir estos gráficos"
              onRetry={() => setRequest(request + 1)}
            />
          ) : (
            <SavedCharts chart={chart} />
          )}
        </div>
      </div>
    </ModalDialog>
  );
}

function SavedCharts({ chart }: { chart: SavedChart }) {
  return (
    <div className="flex flex-col gap-4">
      {chart.reply !== "" ? <p className="text-sm text-zinc-300">{chart.reply}</p> : null}
      {chart.charts.length === 1 ? (
        <ChartCard chart={chart.charts[0]!} size="large" />
      ) : (
        <div data-testid="saved-chart-grid" className="grid grid-cols-1 gap-4 md:grid-cols-2">
          {chart.charts.map((item, index) => (
            <ChartCard key={index} chart={item} size="default" />
          ))}
        </div>
      )}
    </div>
  );
}
