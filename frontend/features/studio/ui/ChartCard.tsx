import type { GeneratedChart } from "../domain/chartModel";
import { ExportableChart } from "../../../core/charts/ExportableChart";
import { CARD_CHART_OPTIONS } from "../../../core/charts/VegaChart";

export type ChartCardSize = "default" | "large";

const MAX_WIDTH: Record<ChartCardSize, string> = {
  default: "max-w-[520px]",
  large: "max-w-[720px]",
};

/** One generated chart with its title and explanation, as the studio and the viewer show it. */
export function ChartCard({
  chart,
  size = "default",
}: {
  chart: GeneratedChart;
  size?: ChartCardSize;
}) {
  return (
    <article
      data-size={size}
      className="flex min-w-0 flex-col items-center gap-3 rounded-xl border border-zinc-800 bg-panel p-4 text-center"
    >
      <ExportableChart
        spec={chart.spec}
        options={CARD_CHART_OPTIONS}
        title={chart.title || "Gráfico"}
        heading={
          chart.title ? (
            <h3 className="min-w-0 flex-1 text-left text-sm font-medium text-white">
              {chart.title}
            </h3>
          ) : undefined
        }
        chartClassName={`w-full ${MAX_WIDTH[size]} overflow-x-auto`}
      />
      {chart.explanation ? (
        <p className="text-xs leading-relaxed text-zinc-400">{chart.explanation}</p>
      ) : null}
    </article>
  );
}
