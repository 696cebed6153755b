import {
  layoutGrid,
  paginate,
  type Box,
  type PagedBox,
  type PdfDocument,
  type PdfItem,
  type PdfJpeg,
} from "../../../core/export";
import type { DashboardWidget } from "./dashboardModel";
import { formatKeyFigure, trendLook } from "./keyFigures";
import { widgetColumns } from "./widgetLayout";

// A dashboard laid out for export as on a 1280-pixel-wide screen: the view's padding, gaps
// and twelve columns, the header with the dashboard's name and the export's date above.
export const SHEET = {
  width: 1280,
  padding: 48,
  gap: 16,
  /** Where the widgets start below the header. */
  top: 136,
  cellPadding: 16,
  /** From a chart cell's top to its chart: the title's line. */
  chartTop: 44,
  kpiHeight: 120,
  /** A PDF page: A4's proportions at the sheet's width. */
  pageHeight: Math.round((1280 * 841.89) / 595.28),
  pageMargin: 48,
} as const;

export interface SheetText {
  x: number;
  y: number;
  size: number;
  text: string;
  bold?: boolean;
  tone: "strong" | "muted" | "green" | "red";
}

/** One widget placed on the sheet. A chart's image goes in `image`, drawn by the caller. */
export type SheetItem =
  | { kind: "kpi"; box: Box; texts: SheetText[] }
  | { kind: "chart"; box: Box; texts: SheetText[]; image: Box; chart: number };

export interface Sheet {
  header: SheetText[];
  items: SheetItem[];
  rows: number[][];
  height: number;
}

const EXPORT_DATE = new Intl.DateTimeFormat("es-CO", {
  day: "numeric",
  month: "long",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
});

/** "Exportado el 4 de enero de 2027, 3:30 a. m." */
export function exportDateText(date: Date): string {
  return `Exportado el ${EXPORT_DATE.format(date)}`;
}

const COLUMN_WIDTH = (SHEET.width - SHEET.padding * 2 - SHEET.gap * 11) / 12;

/** The width a chart of the widget is drawn at on the sheet (inside its cell's padding). */
export function sheetChartWidth(widget: DashboardWidget): number {
  const span = widgetColumns(widget.width);
  return span * COLUMN_WIDTH + (span - 1) * SHEET.gap - SHEET.cellPadding * 2;
}

/**
 * The sheet of a dashboard: every visible widget in order, key figures with their value and
 * trend, charts with their title and room for their image. `chartHeights` gives, per chart
 * in order, the height its image takes at sheetChartWidth().
 */
export function buildSheet(
  name: string,
  exportedAt: Date,
  widgets: readonly DashboardWidget[],
  chartHeights: readonly number[],
): Sheet {
  const header: SheetText[] = [
    { x: SHEET.padding, y: SHEET.padding, size: 28, text: name, bold: true, tone: "strong" },
    {
      x: SHEET.padding,
      y: SHEET.padding + 42,
      size: 14,
      text: exportDateText(exportedAt),
      tone: "muted",
    },
  ];
  let chart = 0;
  const heights = widgets.map((widget) =>
    widget.type === "kpi"
      ? SHEET.kpiHeight
      : SHEET.chartTop + (chartHeights[chart++] ?? 0) + SHEET.cellPadding,
  );
  const { boxes, rows, height } = layoutGrid(
    widgets.map((widget, i) => ({ columns: widgetColumns(widget.width), height: heights[i]! })),
    { width: SHEET.width, padding: SHEET.padding, gap: SHEET.gap, top: SHEET.top },
  );
  chart = 0;
  const items = widgets.map((widget, i): SheetItem => {
    const box = boxes[i]!;
    const x = box.x + SHEET.cellPadding;
    const y = box.y + SHEET.cellPadding;
    if (widget.type === "kpi") {
      const texts: SheetText[] = [
        { x, y, size: 12, text: widget.title.toUpperCase(), tone: "muted" },
        {
          x,
          y: y + 24,
          size: 30,
          text: formatKeyFigure(widget.value, widget.format),
          bold: true,
          tone: "strong",
        },
      ];
      if (widget.trend !== null && widget.trend !== undefined) {
        const look = trendLook(widget.trend);
        const arrow = look.direction === "up" ? "+" : look.direction === "down" ? "-" : "";
        const tone = look.tone === "green" ? "green" : look.tone === "red" ? "red" : "muted";
        const label = widget.trendLabel ? ` ${widget.trendLabel}` : "";
        texts.push({ x, y: y + 66, size: 13, text: `${arrow}${look.text}${label}`, tone });
      }
      return { kind: "kpi", box, texts };
    }
    const index = chart++;
    return {
      kind: "chart",
      box,
      texts: [{ x, y, size: 14, text: widget.title, tone: "strong" }],
      image: {
        x,
        y: box.y + SHEET.chartTop,
        width: box.width - SHEET.cellPadding * 2,
        height: chartHeights[index] ?? 0,
      },
      chart: index,
    };
  });
  return { header, items, rows, height };
}

const PDF_TONES: Record<SheetText["tone"], readonly [number, number, number]> = {
  strong: [0.07, 0.07, 0.08],
  muted: [0.38, 0.38, 0.42],
  green: [0.02, 0.5, 0.3],
  red: [0.75, 0.12, 0.12],
};
const PDF_CARD: readonly [number, number, number] = [0.96, 0.96, 0.97];

function pdfText(text: SheetText, dy: number): PdfItem {
  return {
    kind: "text",
    x: text.x,
    y: text.y + dy,
    size: text.size,
    text: text.text,
    bold: text.bold,
    color: PDF_TONES[text.tone],
  };
}

/**
 * The sheet as PDF pages of A4 proportions, on white for print: rows that would cross a
 * page's end start the next page, so no chart is cut; later pages repeat the dashboard's
 * name small at their top. `images` holds one JPEG per chart, in order.
 */
export function sheetPdf(sheet: Sheet, images: readonly PdfJpeg[], name: string): PdfDocument {
  const paged: PagedBox[] = paginate(
    sheet.items.map((item) => item.box),
    sheet.rows,
    SHEET.pageHeight,
    SHEET.pageMargin,
  );
  const pageCount = paged.reduce((most, box) => Math.max(most, box.page + 1), 1);
  const pages = Array.from({ length: pageCount }, (_, page) => ({
    items:
      page === 0
        ? sheet.header.map((text) => pdfText(text, 0))
        : [pdfText({ x: SHEET.padding, y: 16, size: 12, text: name, tone: "muted" }, 0)],
  }));
  sheet.items.forEach((item, i) => {
    const placed = paged[i]!;
    const dy = placed.y - item.box.y;
    const items = pages[placed.page]!.items;
    items.push({ kind: "rect", ...placed, color: PDF_CARD });
    items.push(...item.texts.map((text) => pdfText(text, dy)));
    if (item.kind === "chart" && images[item.chart]) {
      items.push({
        kind: "image",
        ...item.image,
        y: item.image.y + dy,
        image: images[item.chart]!,
      });
    }
  });
  return { pageWidth: SHEET.width, pageHeight: SHEET.pageHeight, pages, title: name };
}
