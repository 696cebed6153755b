import { lazy, Suspense } from "react";
import type { VegaLiteSpec } from "./chartSpec";

// Vega is most of the page's code by weight. Screens that show a list of charts only some
// of the time (a dashboard may hold key figures alone) load it with the first chart drawn.
const ListChart = lazy(() =>
  // One after the other: the chart module is complete before the export menu's modules,
  // which use its options, start loading.
  import("./VegaChart").then(({ LIST_CHART_OPTIONS }) =>
    import("./ExportableChart").then(({ ExportableChart }) => ({
      default: function ListChart({ spec, title }: { spec: VegaLiteSpec; title?: string }) {
        return (
          <ExportableChart
            spec={spec}
            options={LIST_CHART_OPTIONS}
            title={title || "Gráfico"}
            heading={title ? <ChartTitle title={title} /> : undefined}
            chartClassName="w-full overflow-x-auto"
          />
        );
      },
    })),
  ),
);

function ChartTitle({ title }: { title: string }) {
  return <p className="min-w-0 flex-1 text-sm text-white">{title}</p>;
}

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
          <Suspense fallback={title ? <ChartTitle title={title} /> : null}>
            <ListChart spec={spec} title={title} />
          </Suspense>
        </div>
      ))}
    </div>
  );
}
