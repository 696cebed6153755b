import { ArrowRight, Link2 } from "lucide-react";
import { useState } from "react";
import { Button } from "../../../core/controls/Button";
import { userMessageOf } from "../domain/errorText";
import { missingText } from "../domain/linkTexts";
import type { LinkSuggestion } from "../domain/types";
import { LINK_DECISION_FAILED_MESSAGE } from "../usecases/ResolveLinkSuggestionExecutor";
import { useLoaderExecutors } from "./useLoaderExecutors";
import { Spinner } from "../../../core/controls/Spinner";

type Decision = "link" | "decline" | null;

/** One proposed link between two fields, to link or to decline. */
export function LinkSuggestionCard({ suggestion }: { suggestion: LinkSuggestion }) {
  const { linkSuggestionService: service, resolveLinkSuggestionExecutor: resolver } =
    useLoaderExecutors();
  const [inFlight, setInFlight] = useState<Decision>(null);
  const [error, setError] = useState<string | null>(null);
  const locked = !suggestion.canDecide || inFlight !== null;
  const missing = service.missing(suggestion);

  const decide = async (decision: Exclude<Decision, null>) => {
    setInFlight(decision);
    setError(null);
    try {
      await resolver.execute(suggestion, decision === "link");
      // On success the suggestion leaves the list, and this card with it.
    } catch (failure) {
      setError(userMessageOf(failure, LINK_DECISION_FAILED_MESSAGE));
      setInFlight(null);
    }
  };

  return (
    <article
      aria-label={`Vínculo ${service.source(suggestion)}`}
      className="rounded-2xl border border-zinc-800 bg-panel px-5 py-4"
    >
      <header className="flex items-start gap-3">
        <Link2 aria-hidden="true" className="mt-0.5 size-5 shrink-0 text-accent" />
        <div className="min-w-0 flex-1">
          <p className="flex min-w-0 items-center gap-2 text-sm text-white">
            <span className="truncate">{service.source(suggestion)}</span>
            <ArrowRight aria-hidden="true" className="size-3.5 shrink-0 text-zinc-500" />
            <span className="truncate">{service.target(suggestion)}</span>
          </p>
          <p className="text-xs text-zinc-400">{service.coverage(suggestion)}</p>
        </div>
      </header>

      {suggestion.samples.length > 0 && (
        <p className="mt-3 flex flex-wrap items-center gap-1.5 text-xs text-zinc-400">
          Por ejemplo:
          {suggestion.samples.map((sample, index) => (
            <code
              key={index}
              className="max-w-40 truncate rounded bg-white/[0.05] px-1.5 py-0.5 text-[11px] text-zinc-300"
            >
              {sample}
            </code>
          ))}
        </p>
      )}
      {missing > 0 && (
        <p className="mt-3 text-xs text-zinc-400">
          {missingText(missing, suggestion.targetEntity)}
        </p>
      )}
      {!suggestion.canDecide && (
        <p className="mt-3 text-xs text-zinc-400">
          Solo quien subió el archivo o un administrador puede decidir este vínculo.
        </p>
      )}
      {error !== null && (
        <p role="alert" className="mt-3 text-xs text-red-400">
          {error}
        </p>
      )}

      <footer className="mt-4 flex justify-end gap-2">
        <Button disabled={locked} onClick={() => void decide("decline")}>
          {inFlight === "decline" && <Spinner />}
          No vincular
        </Button>
        <Button variant="primary" disabled={locked} onClick={() => void decide("link")}>
          {inFlight === "link" && <Spinner />}
          Vincular
        </Button>
      </footer>
    </article>
  );
}
