import { FileSpreadsheet } from "lucide-react";
import { useMemo, useState } from "react";
import { Button } from "../../../core/controls/Button";
import { userMessageOf } from "../domain/errorText";
import { problemsLeftText, reviewTexts } from "../domain/reviewRules";
import type { BackendId, IngestionReview } from "../domain/types";
import { DECISION_FAILED_MESSAGE } from "../usecases/ResolveIngestionReviewExecutor";
import { useLoaderExecutors } from "./useLoaderExecutors";
import { ReviewOptionRow } from "./ReviewOptionRow";
import { Spinner } from "../../../core/controls/Spinner";

type Decision = "accept" | "cancel" | null;

/** One job waiting for a decision: its corrections to choose, and continue or cancel. */
export function IngestionReviewCard({ review }: { review: IngestionReview }) {
  const { ingestionReviewService: service, resolveIngestionReviewExecutor: resolver } =
    useLoaderExecutors();
  const [chosen, setChosen] = useState<BackendId[]>(() => service.defaultSelection(review));
  const [inFlight, setInFlight] = useState<Decision>(null);
  const [error, setError] = useState<string | null>(null);

  const blocked = useMemo(() => service.conflicts(review, chosen), [service, review, chosen]);
  const left = useMemo(() => service.remainingErrors(review, chosen), [service, review, chosen]);
  const locked = !review.canDecide || inFlight !== null;
  const expiry = service.expiresIn(review);
  const texts = reviewTexts(review);

  const toggle = (id: BackendId) => {
    setError(null);
    setChosen((current) =>
      current.includes(id) ? current.filter((item) => item !== id) : [...current, id],
    );
  };

  const decide = async (decision: Exclude<Decision, null>) => {
    setInFlight(decision);
    setError(null);
    try {
      if (decision === "accept") {
        await resolver.accept(review, chosen);
      } else {
        await resolver.dismiss(review);
      }
      // On success the review leaves the list, and this card with it.
    } catch (failure) {
      setError(userMessageOf(failure, DECISION_FAILED_MESSAGE));
      setInFlight(null);
    }
  };

  return (
    <article
      aria-label={`Revisión de ${review.fileName}`}
      className="rounded-2xl border border-amber-500/25 bg-panel px-5 py-4"
    >
      <header className="flex items-start gap-3">
        <FileSpreadsheet aria-hidden="true" className="mt-0.5 size-5 shrink-0 text-amber-400" />
        <div className="min-w-0">
          <p className="truncate text-sm font-medium text-white">{review.fileName}</p>
          <p className="text-xs text-zinc-400">
            {texts.lead}
            {expiry !== "" && ` · ${expiry}`}
          </p>
        </div>
      </header>

      {review.options.length > 0 && (
        <div className="mt-4 space-y-2">
          <p className="text-xs font-medium text-zinc-300">{texts.optionsHeading}</p>
          {review.options.map((option) => (
            <ReviewOptionRow
              key={String(option.id)}
              jobId={review.jobId}
              option={option}
              service={service}
              chosen={chosen.includes(option.id)}
              blocked={blocked.has(option.id)}
              locked={locked}
              onToggle={() => toggle(option.id)}
            />
          ))}
        </div>
      )}

      {review.unresolved.length > 0 && (
        <div className="mt-4 space-y-1">
          <p className="text-xs font-medium text-zinc-300">
            También detectamos esto, pero no se pudo agregar
          </p>
          <ul className="list-disc space-y-0.5 pl-5 text-xs text-zinc-400">
            {review.unresolved.map((problem, index) => (
              <li key={index}>
                <strong className="font-medium text-zinc-200">{problem.field}</strong>:{" "}
                {problem.reason}
              </li>
            ))}
          </ul>
        </div>
      )}

      {chosen.length > 0 && left.length > 0 && (
        <p role="status" className="mt-4 text-xs text-amber-400">
          {problemsLeftText(left.length)}
        </p>
      )}
      {!review.canDecide && (
        <p className="mt-4 text-xs text-zinc-400">
          Solo quien subió el archivo o un administrador puede decidir esta revisión.
        </p>
      )}
      {error !== null && (
        <p role="alert" className="mt-4 text-xs text-red-400">
          {error}
        </p>
      )}

      <footer className="mt-4 flex justify-end gap-2">
        <Button disabled={locked} onClick={() => void decide("cancel")}>
          {inFlight === "cancel" && <Spinner />}
          Cancelar carga
        </Button>
        <Button
          variant="primary"
          disabled={locked || chosen.length === 0}
          onClick={() => void decide("accept")}
        >
          {inFlight === "accept" && <Spinner />}
          Cargar con lo seleccionado
        </Button>
      </footer>
    </article>
  );
}
