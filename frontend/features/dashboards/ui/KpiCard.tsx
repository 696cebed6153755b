import { Minus, TrendingDown, TrendingUp } from "lucide-react";
import { formatKeyFigure, trendLook, type TrendDirection } from "../domain/keyFigures";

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

/** A key figure: its value and, when the backend gave one, how it changed. */
export function KpiCard({ title, value, format, trend, trendLabel }: KpiCardProps) {
  const look = trend === null || trend === undefined ? null : trendLook(trend);
  const Arrow = look ? ARROWS[look.direction] : null;
  return (
    <article className="flex h-full flex-col gap-2 rounded-xl border border-zinc-800 bg-panel p-4">
      <h3 className="text-xs font-medium tracking-wide text-zinc-400 uppercase">{title}</h3>
      <div className="flex flex-wrap items-baseline justify-between gap-2">
        <p className="text-3xl font-semibold text-white tabular-nums">
          {formatKeyFigure(value, format)}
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
