import type { View } from "vega";
import { chartTable, exportFileName, toCsv, toXlsx, type ExportFile } from "../export";
import type { VegaLiteSpec } from "./chartSpec";
import { viewPng, viewSvg, withOffscreenView, type ExportBackground } from "./chartRender";

/** What a chart's "Exportar" menu makes. */
export type ChartExportKind = "png" | "svg" | "csv" | "xlsx";

const TYPES: Record<ChartExportKind, string> = {
  png: "image/png",
  svg: "image/svg+xml",
  csv: "text/csv;charset=utf-8",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
};

// Without a view on screen (not drawn yet, or released off screen) a chart is drawn at the
// width a card commonly has.
const DEFAULT_WIDTH = 640;

function screenWidth(view: View | null): number {
  const width = view?.container()?.getBoundingClientRect().width ?? 0;
  return width > 0 ? width : DEFAULT_WIDTH;
}

async function imageBytes(
  kind: "png" | "svg",
  spec: VegaLiteSpec,
  view: View | null,
  background: ExportBackground,
): Promise<Uint8Array> {
  const draw = kind === "png" ? viewPng : viewSvg;
  // The dark image is the chart as it is on screen; white needs a chart drawn for it.
  if (background === "dark" && view !== null) return draw(view);
  return withOffscreenView(spec, screenWidth(view), background, draw);
}

/** The file one item of a chart's "Exportar" menu makes, named after the chart's title. */
export async function chartExportFile(
  kind: ChartExportKind,
  spec: VegaLiteSpec,
  title: string,
  view: View | null,
  background: ExportBackground,
): Promise<ExportFile> {
  const name = exportFileName(title, kind);
  if (kind === "csv") {
    return { name, type: TYPES.csv, bytes: new TextEncoder().encode(toCsv(chartTable(spec))) };
  }
  if (kind === "xlsx") {
    return { name, type: TYPES.xlsx, bytes: toXlsx(chartTable(spec), title) };
  }
  return { name, type: TYPES[kind], bytes: await imageBytes(kind, spec, view, background) };
}
