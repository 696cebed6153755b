import { useCallback, useRef, type ReactNode } from "react";
import type { View } from "vega";
import type { EmbedOptions } from "vega-embed";
import { ChartExportMenu } from "./ChartExportMenu";
import type { VegaLiteSpec } from "./chartSpec";
import { VegaChart } from "./VegaChart";

// The off-screen drawing the dashboard's export uses, reached through this module so that it
// loads with the chart's menu and not as a chunk of its own.
export { viewCanvas, withOffscreenView } from "./chartRender";

interface ExportableChartProps {
  spec: VegaLiteSpec;
  options: EmbedOptions;
  /** Names the exported files. */
  title: string;
  /** What stands beside the "Exportar" menu: the chart's title as the screen shows it. */
  heading?: ReactNode;
  /** Classes of the header row. */
  headerClassName?: string;
  chartClassName?: string;
}

/** A chart with its "Exportar" menu in a header row above it. */
export function ExportableChart({
  spec,
  options,
  title,
  heading,
  headerClassName = "flex w-full items-start justify-between gap-3",
  chartClassName,
}: ExportableChartProps) {
  const view = useRef<View | null>(null);
  const onView = useCallback((built: View) => {
    view.current = built;
  }, []);
  return (
    <>
      <div className={headerClassName}>
        {heading ?? <span />}
        <ChartExportMenu spec={spec} title={title} view={() => view.current} />
      </div>
      <VegaChart spec={spec} options={options} className={chartClassName} onView={onView} />
    </>
  );
}
