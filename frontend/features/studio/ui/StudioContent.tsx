import { useAtomValue } from "jotai";
import { chartBlocksAtom, generationErrorAtom, generationStatusAtom } from "../state/studioAtoms";
import { ResultsList } from "./ResultsList";

/**
 * The studio's scrolling area, by generation status. Results show only after a success:
 * while a later request runs, or after it failed, they stay hidden until the next one.
 */
export function StudioContent() {
  const status = useAtomValue(generationStatusAtom);
  const blocks = useAtomValue(chartBlocksAtom);
  const error = useAtomValue(generationErrorAtom);

  if (status === "pending" || status === "processing") {
    return (
      <div role="status" className="flex h-full items-center justify-center text-sm text-zinc-400">
        Generando gráficos...
      </div>
    );
  }
  if (status === "completed") {
    return <ResultsList blocks={blocks} />;
  }
  if (status === "failed") {
    return (
      <div
        role="alert"
        className="flex h-full flex-col items-center justify-center gap-2 text-center"
      >
        <p className="text-sm font-medium text-red-400">No se pudieron generar los gráficos</p>
        {error ? <p className="text-sm text-red-400/80">{error}</p> : null}
      </div>
    );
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
