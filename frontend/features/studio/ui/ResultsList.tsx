import { useLayoutEffect, useRef, type ReactNode, type RefObject } from "react";
import type { ChartBlock } from "../domain/chartModel";
import { ChartCard } from "./ChartCard";
import { SaveBlockButton } from "./SaveBlockButton";
import { scrollIntoArea, scrollToStart } from "./scrollArea";

interface ResultsListProps {
  blocks: readonly ChartBlock[];
  /** What the request under way has come to ("Generando gráficos...", a failure), or null. */
  status: ReactNode;
  /** Names the state shown in `status`; a new one is scrolled into view. */
  statusKey: string | null;
  /** The scrolling area the list lies in. */
  area: RefObject<HTMLElement | null>;
}

/**
 * Every accepted result, oldest first, each under the question it answers, and the state
 * of the request under way as the last item. A new result scrolls to the top of the area,
 * and a new state into view, so that what just came is what the user sees. A spacer after
 * the list makes the last result and the state below it at least as tall as the area, so
 * that a short last result can still reach the top.
 */
export function ResultsList({ blocks, status, statusKey, area }: ResultsListProps) {
  const content = useRef<HTMLDivElement>(null);
  const spacer = useRef<HTMLDivElement>(null);
  const last = useRef<HTMLElement>(null);
  const statusItem = useRef<HTMLDivElement>(null);
  const shownBlocks = useRef(blocks.length);
  const hasStatus = statusKey !== null;
  const shownStatus = useRef(statusKey);

  // Charts draw after they mount and the area follows the window: the spacer is fitted
  // again whenever either changes size.
  useLayoutEffect(() => {
    const fit = () => {
      if (area.current && content.current && last.current && spacer.current) {
        spacer.current.style.height = `${spacerHeight(area.current, content.current, last.current)}px`;
      }
    };
    fit();
    if (typeof ResizeObserver === "undefined" || !area.current || !content.current) {
      return;
    }
    const observer = new ResizeObserver(fit);
    observer.observe(area.current);
    observer.observe(content.current);
    return () => observer.disconnect();
  }, [area, blocks.length, statusKey]);

  useLayoutEffect(() => {
    const container = area.current;
    const added = blocks.length > shownBlocks.current;
    const raised = statusKey !== null && statusKey !== shownStatus.current;
    shownBlocks.current = blocks.length;
    shownStatus.current = statusKey;
    if (container === null) {
      return;
    }
    if (added && last.current !== null) {
      scrollToStart(container, last.current);
    } else if (raised && statusItem.current !== null) {
      scrollIntoArea(container, statusItem.current);
    }
  }, [area, blocks.length, statusKey]);

  return (
    <div>
      <div ref={content} className="flex flex-col gap-6">
        {blocks.map((block, index) => (
          <ResultBlock
            key={block.id}
            block={block}
            ref={index === blocks.length - 1 ? last : undefined}
          />
        ))}
        {hasStatus ? <div ref={statusItem}>{status}</div> : null}
      </div>
      <div ref={spacer} aria-hidden="true" />
    </div>
  );
}

/** The room left under the last result and what follows it, up to the area's height. */
function spacerHeight(area: HTMLElement, content: HTMLElement, last: HTMLElement): number {
  const tail = content.getBoundingClientRect().bottom - last.getBoundingClientRect().top;
  return Math.max(0, area.clientHeight - tail);
}

function ResultBlock({ block, ref }: { block: ChartBlock; ref?: RefObject<HTMLElement | null> }) {
  return (
    <section ref={ref} aria-label="Resultado" className="flex flex-col gap-3">
      <div className="flex items-start justify-between gap-4">
        <div className="flex min-w-0 flex-col gap-1">
          {block.question !== "" ? (
            <h2 className="text-sm font-medium break-words whitespace-pre-line text-white">
              {block.question}
            </h2>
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
