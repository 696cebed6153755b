import type { IngestionReviewService } from "../domain/IngestionReviewService";
import { HEADER_KIND } from "../domain/reviewRules";
import type { BackendId, ReviewOption } from "../domain/types";

interface ReviewOptionRowProps {
  /** The review's job: option ids are only unique within one review. */
  jobId: BackendId;
  option: ReviewOption;
  service: IngestionReviewService;
  chosen: boolean;
  blocked: boolean;
  locked: boolean;
  onToggle: () => void;
}

/** One proposed correction: a checkbox with what it fills, how, and a preview. */
export function ReviewOptionRow({
  jobId,
  option,
  service,
  chosen,
  blocked,
  locked,
  onToggle,
}: ReviewOptionRowProps) {
  // Unique on the page: two pending reviews may both have an option "opt-1".
  const inputId = `review-option-${jobId}-${option.id}`;
  const disabled = locked || blocked;
  const samples = option.preview.filter((sample) => sample !== "");
  const tone = chosen
    ? "border-accent/50 bg-accent/[0.06]"
    : "border-zinc-800 bg-black/30 hover:border-zinc-700";
  return (
    <label
      htmlFor={inputId}
      className={`flex gap-3 rounded-xl border px-3 py-2.5 transition-colors ${tone} ${disabled ? "cursor-not-allowed opacity-50" : "cursor-pointer"}`}
    >
      <input
        id={inputId}
        type="checkbox"
        checked={chosen}
        disabled={disabled}
        onChange={onToggle}
        className="mt-0.5 size-4 shrink-0 accent-[#c5f404]"
      />
      <span className="min-w-0 flex-1 space-y-1">
        <span className="flex flex-wrap items-center gap-2">
          <span className="text-sm text-white">{service.target(option)}</span>
          <span className="rounded bg-white/[0.06] px-1.5 py-0.5 text-[10px] font-medium tracking-wide text-zinc-300 uppercase">
            {service.kindLabel(option)}
          </span>
          {option.recommended && (
            <span className="rounded bg-accent/15 px-1.5 py-0.5 text-[10px] font-medium text-accent">
              Recomendado
            </span>
          )}
        </span>
        {option.explanation !== undefined && option.explanation !== "" && (
          <span className="block text-xs text-zinc-400">{option.explanation}</span>
        )}
        {samples.length > 0 && option.kind === HEADER_KIND && (
          // The lines the row gives: its column names, then the first records.
          <span className="block space-y-0.5 rounded-lg bg-white/[0.04] px-2 py-1.5 text-[11px] text-zinc-300">
            {samples.map((line, index) => (
              <span
                key={index}
                className={`block truncate ${index === 0 ? "font-medium text-white" : ""}`}
              >
                {line}
              </span>
            ))}
          </span>
        )}
        {samples.length > 0 && option.kind !== HEADER_KIND && (
          <span className="flex flex-wrap items-center gap-1.5 text-xs text-zinc-400">
            Vista previa:
            {samples.map((sample, index) => (
              <code
                key={index}
                className="max-w-40 truncate rounded bg-white/[0.05] px-1.5 py-0.5 text-[11px] text-zinc-300"
              >
                {sample}
              </code>
            ))}
          </span>
        )}
        {blocked && (
          <span className="block text-xs text-amber-400">
            Ya elegiste otra forma de completar este campo.
          </span>
        )}
      </span>
    </label>
  );
}
