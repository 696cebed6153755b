import { lazy, Suspense } from "react";
import type { VegaLiteSpec } from "./chartSpec";

// Vega is most of the page's code by weight. Screens that show a list of charts only some
// of the time (a dashboard may hold key figures alone) load it with the first chart drawn.
const ListChart = lazy(() =>
  import("./VegaChart").then(({ VegaChart, LIST_CHART_OPTIONS }) => ({
    default: function ListChart({ spec }: { spec: VegaLiteSpec }) {
      return (
        <VegaChart spec={spec} options={LIST_CHART_OPTIONS} className="w-full overflow-x-auto" />
      );
    },
  })),
);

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
          <Suspense fallback={null}>
            <ListChart spec={spec} />
          </Suspense>
        </div>
      ))}
    </div>
  );
}
