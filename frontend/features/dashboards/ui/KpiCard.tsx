import { Minus, TrendingDown, TrendingUp } from "lucide-react";
import {
  formatKeyFigure,
  keyFigureFontSize,
  trendLook,
  type TrendDirection,
} from "../domain/keyFigures";

const ARROWS: Record<TrendDirection, typeof TrendingUp> = {
  up: TrendingUp,
  down: TrendingDown,
  flat: Minus,
};

const TONES = { green: "text-emerald-400", red: "text-red-400", grey: "text-zinc-400" } as const;

interface KpiCardProps {
  title: string;
  value?: number | null;
  format?: string;
  trend?: number | null;
  trendLabel?: string | null;
}

/**
 * A key figure: its value and, when the backend gave one, how it changed. The card keeps
 * its own height (room for a two-line title, the value and the trend's label), so cards
 * in one row match and none stretches to a chart beside it; the value's size follows the
 * card's width, so a long figure stays inside a narrow card.
 */
export function KpiCard({ title, value, format, trend, trendLabel }: KpiCardProps) {
  const look = trend === null || trend === undefined ? null : trendLook(trend);
  const Arrow = look ? ARROWS[look.direction] : null;
  const text = formatKeyFigure(value, format);
  return (
    <article className="@container flex min-h-36 flex-col gap-2 rounded-xl border border-zinc-800 bg-panel p-4">
      <h3 className="min-h-8 text-xs font-medium tracking-wide text-zinc-400 uppercase">{title}</h3>
      <div className="flex flex-wrap items-baseline justify-between gap-x-2 gap-y-1">
        <p
          data-figure-value=""
          className="leading-tight font-semibold whitespace-nowrap text-white tabular-nums"
          style={{ fontSize: keyFigureFontSize(text, look !== null) }}
        >
          {text}
        </p>
        {look && Arrow ? (
          <span
            data-trend={look.direction}
            className={`inline-flex items-center gap-1 text-sm font-medium ${TONES[look.tone]}`}
          >
            <Arrow aria-hidden="true" className="size-4" />
            {look.text}
          </span>
        ) : null}
      </div>
      {look && trendLabel ? <p className="text-xs text-zinc-400">{trendLabel}</p> : null}
    </article>
  );
}
