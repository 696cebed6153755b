import type { ExportFile, PdfJpeg } from "../../../core/export";
import { exportFileName, toPdf } from "../../../core/export";
import type { DashboardWidget } from "../domain/dashboardModel";
import {
  buildSheet,
  sheetChartWidth,
  sheetPdf,
  SHEET,
  type Sheet,
  type SheetText,
} from "../domain/dashboardSheet";

export type DashboardExportKind = "pdf" | "png";

// The sheet is drawn at twice its size, as chart images are.
const SCALE = 2;
const FONT = '"Inter Variable", Inter, system-ui, sans-serif';
const DARK = {
  page: "#000000",
  card: "#0b0b0c",
  border: "#27272a",
  tones: { strong: "#ffffff", muted: "#a1a1aa", green: "#34d399", red: "#f87171" },
} as const;

interface DrawnChart {
  canvas: HTMLCanvasElement;
  /** Height at the sheet's scale. */
  height: number;
}

// Each chart drawn off screen at the width its cell has on the sheet: dark for the image,
// white for the printed document. Vega loads here, with the first export.
async function drawCharts(
  widgets: readonly DashboardWidget[],
  background: "dark" | "white",
): Promise<DrawnChart[]> {
  const { withOffscreenView, viewCanvas } = await import("../../../core/charts/ExportableChart");
  const drawn: DrawnChart[] = [];
  for (const widget of widgets) {
    if (widget.type === "kpi" || !widget.spec) continue;
    const canvas = await withOffscreenView(
      widget.spec,
      sheetChartWidth(widget),
      background,
      viewCanvas,
    );
    drawn.push({ canvas, height: canvas.height / SCALE });
  }
  return drawn;
}

function charts(widgets: readonly DashboardWidget[]): DashboardWidget[] {
  return widgets.filter((w) => w.type === "kpi" || w.spec);
}

function drawText(context: CanvasRenderingContext2D, text: SheetText): void {
  context.fillStyle = DARK.tones[text.tone];
  context.font = `${text.bold ? 600 : 400} ${text.size}px ${FONT}`;
  context.fillText(text.text, text.x, text.y);
}

function paintPng(sheet: Sheet, drawn: readonly DrawnChart[]): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = SHEET.width * SCALE;
  canvas.height = Math.ceil(sheet.height * SCALE);
  const context = canvas.getContext("2d");
  if (context === null) throw new Error("dashboards: no drawing context for the image");
  context.scale(SCALE, SCALE);
  context.textBaseline = "top";
  context.fillStyle = DARK.page;
  context.fillRect(0, 0, SHEET.width, sheet.height);
  sheet.header.forEach((text) => drawText(context, text));
  for (const item of sheet.items) {
    const { x, y, width, height } = item.box;
    context.fillStyle = DARK.card;
    context.beginPath();
    context.roundRect(x, y, width, height, 12);
    context.fill();
    context.strokeStyle = DARK.border;
    context.lineWidth = 1;
    context.stroke();
    item.texts.forEach((text) => drawText(context, text));
    if (item.kind === "chart") {
      const chart = drawn[item.chart];
      if (chart)
        context.drawImage(
          chart.canvas,
          item.image.x,
          item.image.y,
          item.image.width,
          item.image.height,
        );
    }
  }
  return canvas;
}

async function canvasBlob(canvas: HTMLCanvasElement, type: string): Promise<Uint8Array> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type, 0.92));
  if (blob === null) throw new Error("dashboards: the image could not be encoded");
  return new Uint8Array(await blob.arrayBuffer());
}

/**
 * The whole dashboard in one file: a PNG as the screen shows it (dark), or a PDF on white
 * paged at A4, each laid out as on a 1280-pixel-wide screen with the dashboard's name and
 * the export's date in the header.
 */
export async function dashboardExportFile(
  kind: DashboardExportKind,
  name: string,
  widgets: readonly DashboardWidget[],
  now: Date = new Date(),
): Promise<ExportFile> {
  const shown = charts(widgets);
  const drawn = await drawCharts(shown, kind === "pdf" ? "white" : "dark");
  const sheet = buildSheet(
    name,
    now,
    shown,
    drawn.map((chart) => chart.height),
  );
  const fileName = exportFileName(name, kind, "tablero");
  if (kind === "png") {
    return {
      name: fileName,
      type: "image/png",
      bytes: await canvasBlob(paintPng(sheet, drawn), "image/png"),
    };
  }
  const images: PdfJpeg[] = [];
  for (const chart of drawn) {
    images.push({
      data: await canvasBlob(chart.canvas, "image/jpeg"),
      width: chart.canvas.width,
      height: chart.canvas.height,
    });
  }
  return { name: fileName, type: "application/pdf", bytes: toPdf(sheetPdf(sheet, images, name)) };
}
