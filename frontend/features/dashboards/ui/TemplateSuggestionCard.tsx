import { Button } from "../../../core/controls/Button";
import { TemplateReadiness, type DashboardSuggestion } from "../domain/dashboardModel";
import { TemplateGlyph } from "./templateGlyphs";

const BADGES: Record<TemplateReadiness, { text: string; className: string }> = {
  READY: { text: "Listo", className: "border-emerald-500/30 bg-emerald-500/10 text-emerald-400" },
  PARTIAL: { text: "Parcial", className: "border-amber-500/30 bg-amber-500/10 text-amber-400" },
  UNAVAILABLE: { text: "No disponible", className: "border-zinc-700 bg-zinc-800/60 text-zinc-400" },
};

interface TemplateSuggestionCardProps {
  suggestion: DashboardSuggestion;
  onUse: (suggestion: DashboardSuggestion) => void;
}

/** A template suggested for the data model, with how ready the data is for it. */
export function TemplateSuggestionCard({ suggestion, onUse }: TemplateSuggestionCardProps) {
  const { template, status, missing, matchedEntity } = suggestion;
  const badge = BADGES[status] ?? BADGES.UNAVAILABLE;
  return (
    <article className="flex flex-col gap-3 rounded-xl border border-zinc-800 bg-panel p-4">
      <div className="flex items-start gap-3">
        <span className="flex size-9 shrink-0 items-center justify-center rounded-lg border border-white/10 bg-white/[0.04] text-accent">
          <TemplateGlyph icon={template.icon} className="size-4.5" />
        </span>
        <div className="min-w-0 flex-1">
          <h3 className="text-sm font-medium text-balance text-white">{template.name}</h3>
          <p className="truncate text-xs text-zinc-400">{template.category}</p>
        </div>
        <span
          data-status={status}
          className={`shrink-0 rounded-full border px-2 py-0.5 text-[11px] font-medium ${badge.className}`}
        >
          {badge.text}
        </span>
      </div>
      <p className="line-clamp-2 text-xs leading-relaxed text-zinc-400">{template.description}</p>
      {matchedEntity ? (
        <p className="text-xs text-zinc-400">
          Entidad: <span className="text-zinc-200">{matchedEntity}</span>
        </p>
      ) : null}
      {missing.length > 0 ? (
        <p className="text-xs text-amber-400">Falta: {missing.join(", ")}</p>
      ) : null}
      <Button
        className="mt-auto"
        variant="primary"
        disabled={status === TemplateReadiness.Unavailable}
        onClick={() => onUse(suggestion)}
      >
        Usar plantilla
      </Button>
    </article>
  );
}
