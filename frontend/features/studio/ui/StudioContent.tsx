import { useAtomValue } from "jotai";
import type { RefObject } from "react";
import { chartBlocksAtom, generationErrorAtom, generationStatusAtom } from "../state/studioAtoms";
import { ResultsList } from "./ResultsList";

/**
 * The studio's scrolling area. Results, once there are any, always stay: the request
 * under way, or its failure, shows as the last item under them. Before the first result
 * the state of the first request fills the area alone, and before any request a watermark
 * does.
 */
export function StudioContent({ area }: { area: RefObject<HTMLElement | null> }) {
  const status = useAtomValue(generationStatusAtom);
  const blocks = useAtomValue(chartBlocksAtom);
  const error = useAtomValue(generationErrorAtom);

  const working = status === "pending" || status === "processing";
  const stateKey = working ? "working" : status === "failed" ? "failed" : null;
  const state = working ? (
    <div role="status" className="py-6 text-center text-sm text-zinc-400">
      Generando gráficos...
    </div>
  ) : status === "failed" ? (
    <div role="alert" className="flex flex-col items-center gap-2 py-6 text-center">
      <p className="text-sm font-medium text-red-400">No se pudieron generar los gráficos</p>
      {error ? <p className="text-sm text-red-400/80">{error}</p> : null}
    </div>
  ) : null;

  if (blocks.length > 0) {
    return <ResultsList blocks={blocks} status={state} statusKey={stateKey} area={area} />;
  }
  if (state !== null) {
    return <div className="flex h-full flex-col items-center justify-center">{state}</div>;
  }
  return (
    <div className="flex h-full items-center justify-center overflow-hidden">
      {/* Drawn from an attribute rather than as text: it is decoration, not content to
          read (nor to hold to the contrast of text). */}
      <span
        aria-hidden="true"
        data-testid="studio-watermark"
        data-word="Virelant"
        className="pointer-events-none text-[10rem] leading-none font-bold tracking-tighter text-white/[0.04] blur-[1px] select-none before:content-[attr(data-word)]"
      />
    </div>
  );
}
