import { useLayoutEffect, useRef, type ReactNode, type RefObject } from "react";
import type { ChartBlock } from "../domain/chartModel";
import { ChartCard } from "./ChartCard";
import { SaveBlockButton } from "./SaveBlockButton";
import { scrollIntoArea, scrollToStart, useAreaHeight } from "./scrollArea";

interface ResultsListProps {
  blocks: readonly ChartBlock[];
  /** What the request under way has come to ("Generando gráficos...", a failure), or null. */
  status: ReactNode;
  /** The scrolling area the list lies in. */
  area: RefObject<HTMLElement | null>;
}

/**
 * Every accepted result, oldest first, each under the question it answers, and the state
 * of the request under way as the last item. A new result scrolls to the top of the area,
 * and a new state into view, so that what just came is what the user sees. The last result
 * and the state below it take at least the area's height: a short last result can then
 * still reach the top.
 */
export function ResultsList({ blocks, status, area }: ResultsListProps) {
  const areaHeight = useAreaHeight(area);
  const last = useRef<HTMLElement>(null);
  const statusItem = useRef<HTMLDivElement>(null);
  const shownBlocks = useRef(blocks.length);
  const hasStatus = status !== null;
  const shownStatus = useRef(hasStatus);

  useLayoutEffect(() => {
    const container = area.current;
    const added = blocks.length > shownBlocks.current;
    const raised = hasStatus && !shownStatus.current;
    shownBlocks.current = blocks.length;
    shownStatus.current = hasStatus;
    if (container === null) {
      return;
    }
    if (added && last.current !== null) {
      scrollToStart(container, last.current);
    } else if (raised && statusItem.current !== null) {
      scrollIntoArea(container, statusItem.current);
    }
  }, [area, blocks.length, hasStatus]);

  const earlier = blocks.slice(0, -1);
  const latest = blocks.at(-1);
  return (
    <div className="flex flex-col gap-6">
      {earlier.map((block) => (
        <ResultBlock key={block.id} block={block} />
      ))}
      <div className="flex flex-col gap-6" style={{ minHeight: areaHeight || undefined }}>
        {latest !== undefined ? <ResultBlock key={latest.id} block={latest} ref={last} /> : null}
        {hasStatus ? <div ref={statusItem}>{status}</div> : null}
      </div>
    </div>
  );
}

function ResultBlock({ block, ref }: { block: ChartBlock; ref?: RefObject<HTMLElement | null> }) {
  return (
    <section ref={ref} aria-label="Resultado" className="flex flex-col gap-3">
      <div className="flex items-start justify-between gap-4">
        <div className="flex min-w-0 flex-col gap-1">
          {block.question !== "" ? (
            <h2 className="text-sm font-medium break-words text-white">{block.question}</h2>
          ) : null}
          <p className="text-sm text-zinc-400">{block.data.reply}</p>
        </div>
        <SaveBlockButton block={block} />
      </div>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        {block.data.charts.map((chart, index) => (
          <ChartCard key={index} chart={chart} size="default" />
        ))}
      </div>
    </section>
  );
}
