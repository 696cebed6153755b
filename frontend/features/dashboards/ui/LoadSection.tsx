import { TriangleAlert } from "lucide-react";
import { useId, type ReactNode } from "react";
import { Button } from "../../../core/controls/Button";
import { Spinner } from "../../../core/controls/Spinner";
import { LoadStatus } from "../../../core/async";

interface LoadSectionProps {
  title: string;
  status: LoadStatus;
  isEmpty: boolean;
  emptyText: string;
  failedText: string;
  /** Shown while an empty list loads. */
  skeleton: ReactNode;
  onRetry: () => void;
  children?: ReactNode;
}

/**
 * A titled list read from the backend. A list already on screen stays while it reloads or
 * when the reload fails (with a quiet note and a retry); an empty one shows its skeleton,
 * its failure or its empty text instead.
 */
export function LoadSection({
  title,
  status,
  isEmpty,
  emptyText,
  failedText,
  skeleton,
  onRetry,
  children,
}: LoadSectionProps) {
  const headingId = useId();
  const busy = status === LoadStatus.Idle || status === LoadStatus.Loading;
  const failed = status === LoadStatus.Failed;

  let body: ReactNode;
  if (!isEmpty) {
    body = children;
  } else if (busy) {
    body = skeleton;
  } else if (failed) {
    body = (
      <div className="flex flex-col items-center gap-3 rounded-xl border border-amber-500/30 bg-amber-500/5 px-6 py-8 text-center">
        <TriangleAlert aria-hidden="true" className="size-5 text-amber-400" />
        <p className="text-sm text-zinc-300">{failedText}</p>
        <Button onClick={onRetry}>Reintentar</Button>
      </div>
    );
  } else {
    body = (
      <div className="rounded-xl border border-dashed border-white/10 bg-panel px-6 py-8 text-center text-sm text-zinc-400">
        {emptyText}
      </div>
    );
  }

  return (
    <section aria-labelledby={headingId} aria-busy={busy} className="flex flex-col gap-3">
      <div className="flex min-h-8 items-center justify-between gap-3">
        <h2 id={headingId} className="text-sm font-semibold text-white">
          {title}
        </h2>
        {!isEmpty && busy ? (
          <span className="inline-flex items-center gap-1.5 text-xs text-zinc-400">
            <Spinner className="size-3.5" />
            Actualizando…
          </span>
        ) : null}
        {!isEmpty && failed ? (
          <button
            type="button"
            onClick={onRetry}
            className="rounded-md px-2 py-1 text-xs font-medium text-amber-400 hover:bg-amber-500/10 focus-visible:outline-2 focus-visible:outline-accent"
          >
            No se pudo actualizar · Reintentar
          </button>
        ) : null}
      </div>
      {body}
    </section>
  );
}

/** A pulsing stand-in for a card or row while the first answer is awaited. */
export function Placeholder({ className }: { className: string }) {
  return (
    <div
      aria-hidden="true"
      data-testid="load-placeholder"
      className={`animate-pulse rounded-xl border border-zinc-800 bg-white/[0.03] ${className}`}
    />
  );
}
