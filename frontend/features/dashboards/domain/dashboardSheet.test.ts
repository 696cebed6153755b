import { describe, expect, it } from "vitest";
import { toPdf } from "../../../core/export";
import type { DashboardWidget } from "./dashboardModel";
import { buildSheet, sheetPdf, SHEET } from "./dashboardSheet";

const SPEC = { mark: "bar" };
const kpi = (id: string, value: number, width = 3): DashboardWidget => ({
  id,
  type: "kpi",
  title: `Cifra ${id}`,
  value,
  format: "currency",
  width,
});
const chart = (id: string, width = 12): DashboardWidget => ({
  id,
  type: "bar",
  title: `Gráfico ${id}`,
  spec: SPEC,
  width,
});
const NOW = new Date(Date.UTC(2027, 0, 4, 15, 30));

describe("a dashboard's sheet", () => {
  it("lays the widgets out in twelve columns at 1280 pixels, below the header", () => {
    const sheet = buildSheet(
      "Resumen",
      NOW,
      [kpi("a", 1), kpi("b", 2), chart("c", 6), chart("d", 6)],
      [300, 200],
    );
    const boxes = sheet.items.map((item) => item.box);
    expect(boxes[0]).toMatchObject({ x: SHEET.padding, y: SHEET.top });
    expect(boxes[1]!.x).toBeGreaterThan(boxes[0]!.x + boxes[0]!.width);
    // Two key figures of three columns leave six: the first chart still fits on their row.
    expect(boxes[2]!.y).toBe(SHEET.top);
    expect(boxes[3]!.y).toBe(SHEET.top + SHEET.chartTop + 300 + SHEET.cellPadding + SHEET.gap);
    expect(boxes[2]!.x + boxes[2]!.width).toBe(SHEET.width - SHEET.padding);
    expect(boxes[3]!.x).toBe(SHEET.padding);
    expect(sheet.header.map((t) => t.text)).toEqual([
      "Resumen",
      expect.stringMatching(/^Exportado el 4 de enero de 2027/),
    ]);
    expect(sheet.items[0]!.texts.map((t) => t.text)).toEqual(["CIFRA A", "$1"]);
  });

  it("pages the PDF so that no chart crosses a page's end", () => {
    const widgets = [kpi("a", 5), ...Array.from({ length: 7 }, (_, i) => chart(String(i)))];
    const heights = Array.from({ length: 7 }, () => 420);
    const sheet = buildSheet("Ventas", NOW, widgets, heights);
    const image = { data: new Uint8Array([1]), width: 10, height: 10 };
    const doc = sheetPdf(
      sheet,
      Array.from({ length: 7 }, () => image),
      "Ventas",
    );

    expect(doc.pages.length).toBeGreaterThan(2);
    for (const page of doc.pages) {
      for (const item of page.items) {
        if (item.kind === "text") continue;
        expect(item.y).toBeGreaterThanOrEqual(0);
        expect(item.y + item.height).toBeLessThanOrEqual(SHEET.pageHeight);
      }
    }
    // Every chart's title is on the page its image is on.
    const titles = doc.pages.map((page) =>
      page.items.flatMap((i) =>
        i.kind === "text" && i.text.startsWith("Gráfico") ? [i.text] : [],
      ),
    );
    const images = doc.pages.map((page) => page.items.filter((i) => i.kind === "image").length);
    expect(titles.map((t) => t.length)).toEqual(images);
    expect(titles.flat()).toEqual(widgets.slice(1).map((w) => w.title));
  });

  it("writes the names, figures and titles as text a reader can extract", () => {
    const sheet = buildSheet("Región €", NOW, [kpi("a", 5264012.16, 12), chart("b")], [100]);
    const bytes = toPdf(
      sheetPdf(sheet, [{ data: new Uint8Array([0xff, 0xd8]), width: 2, height: 1 }], "Región €"),
    );
    const text = new TextDecoder("latin1").decode(bytes);
    expect(text.startsWith("%PDF-1.4")).toBe(true);
    expect(text).toContain("(Regi\\363n \\200) Tj");
    expect(text).toContain("($5.264.012,16) Tj");
    expect(text).toContain("(Gr\\341fico b) Tj");
    // The cross-reference table points at each object.
    const xref = Number(/startxref\n(\d+)/.exec(text)![1]);
    expect(text.slice(xref, xref + 4)).toBe("xref");
    const offsets = Array.from(text.slice(xref).matchAll(/(\d{10}) 00000 n /g), (m) =>
      Number(m[1]),
    );
    offsets.forEach((offset, i) => {
      expect(text.slice(offset, offset + 12)).toMatch(new RegExp(`^${i + 1} 0 obj`));
    });
  });
});
