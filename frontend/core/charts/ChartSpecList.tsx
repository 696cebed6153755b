import type { VegaLiteSpec } from "./chartSpec";
import { LIST_CHART_OPTIONS, VegaChart } from "./VegaChart";

interface ChartSpecListProps {
  specs: readonly VegaLiteSpec[];
  /** Shown over every chart of the list. */
  title?: string;
  /** Width classes of the column; full width by default. */
  className?: string;
  /** Plain items, without border, background or padding. */
  bare?: boolean;
}

/** A column of chart specifications, as a dashboard shows its widgets' charts. */
export function ChartSpecList({
  specs,
  title,
  className = "w-full",
  bare = false,
}: ChartSpecListProps) {
  const item = bare
    ? "flex flex-col gap-2"
    : "flex flex-col gap-2 rounded-xl border border-zinc-800 bg-panel p-4";
  return (
    <div className={`flex flex-col gap-4 ${className}`}>
      {specs.map((spec, index) => (
        <div key={index} className={item}>
          {title ? <p className="text-sm text-white">{title}</p> : null}
          <VegaChart spec={spec} options={LIST_CHART_OPTIONS} className="w-full overflow-x-auto" />
        </div>
      ))}
    </div>
  );
}
