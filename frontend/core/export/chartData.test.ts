import { describe, expect, it } from "vitest";
import { chartTable, type TableCell } from "./chartTable";
import { toCsv } from "./csv";
import { toXlsx } from "./xlsx";

// Specifications as the backend writes them: inline rows, channels titled for the reader.
const BARS = {
  mark: { type: "bar" },
  data: {
    values: [
      { grupo: "Norte", valor: 1200.5 },
      { grupo: "Sur, costa", valor: 800 },
    ],
  },
  encoding: {
    x: { field: "grupo", type: "nominal", title: "Región" },
    y: { field: "valor", type: "quantitative", title: "Importe total" },
  },
};
const LINES_BY_MONTH = {
  mark: { type: "line", point: true },
  data: {
    values: [
      { grupo: "2024-01", valor: 10 },
      { grupo: "2024-02", valor: 12.25 },
    ],
  },
  encoding: {
    x: { field: "grupo", type: "ordinal", title: "Mes" },
    y: { field: "valor", type: "quantitative", title: "Pedidos" },
  },
};
const LINES_BY_DAY = {
  mark: "line",
  data: {
    values: [
      { dia: "2024-03-05", n: 3 },
      { dia: "2024-03-06", n: 4 },
    ],
  },
  encoding: {
    x: { field: "dia", type: "temporal" },
    y: { field: "n", type: "quantitative", title: "Ventas" },
  },
};
const SERIES = {
  mark: "bar",
  data: {
    values: [
      { grupo: "Norte", valor: 5, serie: "Café" },
      { grupo: "Norte", valor: 7, serie: "Té" },
    ],
  },
  encoding: {
    color: { field: "serie", type: "nominal", title: "Categoría" },
    x: { field: "grupo", type: "nominal", title: "Región" },
    y: { field: "valor", type: "quantitative", title: "Unidades" },
  },
};
const PIE = {
  mark: { type: "arc" },
  data: {
    values: [
      { grupo: "A", valor: 60 },
      { grupo: "B", valor: 40 },
    ],
  },
  encoding: {
    theta: { field: "valor", type: "quantitative", title: "Participación", stack: true },
    color: { field: "grupo", type: "nominal", title: "Segmento" },
    order: { field: "valor", type: "quantitative", sort: "descending" },
  },
};
const SINGLE_FIGURE = {
  mark: { type: "text" },
  data: { values: [{ total: 5264012.16, nota: 'sin "filtro"' }] },
  encoding: { text: { field: "total", type: "quantitative", title: "Ventas totales" } },
};

const month = (y: number, m: number) => ({ date: new Date(Date.UTC(y, m - 1, 1)), grain: "month" });
const day = (y: number, m: number, d: number) => ({
  date: new Date(Date.UTC(y, m - 1, d)),
  grain: "day",
});

describe("a chart's data as a table", () => {
  const cases: {
    name: string;
    spec: Record<string, unknown>;
    columns: string[];
    rows: unknown[][];
  }[] = [
    {
      name: "bars",
      spec: BARS,
      columns: ["Región", "Importe total"],
      rows: [
        ["Norte", 1200.5],
        ["Sur, costa", 800],
      ],
    },
    {
      name: "lines over months",
      spec: LINES_BY_MONTH,
      columns: ["Mes", "Pedidos"],
      rows: [
        [month(2024, 1), 10],
        [month(2024, 2), 12.25],
      ],
    },
    {
      name: "lines over days, an untitled axis",
      spec: LINES_BY_DAY,
      columns: ["dia", "Ventas"],
      rows: [
        [day(2024, 3, 5), 3],
        [day(2024, 3, 6), 4],
      ],
    },
    {
      name: "a colour series",
      spec: SERIES,
      columns: ["Región", "Unidades", "Categoría"],
      rows: [
        ["Norte", 5, "Café"],
        ["Norte", 7, "Té"],
      ],
    },
    {
      name: "a pie",
      spec: PIE,
      columns: ["Participación", "Segmento"],
      rows: [
        [60, "A"],
        [40, "B"],
      ],
    },
    {
      name: "a single figure, with a field no channel shows",
      spec: SINGLE_FIGURE,
      columns: ["Ventas totales", "nota"],
      rows: [[5264012.16, 'sin "filtro"']],
    },
  ];

  it.each(cases)(
    "$name: axis titles name the columns, cells keep their kind",
    ({ spec, columns, rows }) => {
      const table = chartTable(spec);
      expect(table.columns.map((c) => c.name)).toEqual(columns);
      expect(table.rows).toMatchObject(rows);
    },
  );

  it("gives an empty table for a chart without inline rows", () => {
    expect(chartTable({ mark: "bar", data: { url: "x.csv" } })).toEqual({ columns: [], rows: [] });
  });

  it("keeps a column as text when one value is not a date", () => {
    const table = chartTable({
      data: { values: [{ g: "2024-01" }, { g: "Total" }, { g: "2024-13" }] },
      encoding: { x: { field: "g", type: "ordinal" } },
    });
    expect(table.rows).toEqual([["2024-01"], ["Total"], ["2024-13"]]);
  });
});

describe("CSV", () => {
  it.each([
    { spec: BARS, text: 'Región,Importe total\r\nNorte,1200.5\r\n"Sur, costa",800\r\n' },
    { spec: LINES_BY_MONTH, text: "Mes,Pedidos\r\n2024-01,10\r\n2024-02,12.25\r\n" },
    { spec: SERIES, text: "Región,Unidades,Categoría\r\nNorte,5,Café\r\nNorte,7,Té\r\n" },
    { spec: SINGLE_FIGURE, text: 'Ventas totales,nota\r\n5264012.16,"sin ""filtro"""\r\n' },
  ])("writes the rows with a byte order mark and quotes where needed", ({ spec, text }) => {
    expect(toCsv(chartTable(spec))).toBe(`\uFEFF${text}`);
  });
});

// The stored entries of an archive the writer made, by path.
function unzip(bytes: Uint8Array): Map<string, string> {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const files = new Map<string, string>();
  const decoder = new TextDecoder();
  let at = 0;
  while (view.getUint32(at, true) === 0x04034b50) {
    expect(view.getUint16(at + 8, true)).toBe(0); // stored
    const size = view.getUint32(at + 18, true);
    const nameLength = view.getUint16(at + 26, true);
    const name = decoder.decode(bytes.subarray(at + 30, at + 30 + nameLength));
    const start = at + 30 + nameLength + view.getUint16(at + 28, true);
    files.set(name, decoder.decode(bytes.subarray(start, start + size)));
    at = start + size;
  }
  return files;
}

// The cells of the sheet as [reference, style, type, value].
function sheetCells(xml: string): string[][] {
  return [...xml.matchAll(/<c r="([A-Z]+\d+)"(?: s="(\d+)")?(?: t="(\w+)")?>(.*?)<\/c>/g)].map(
    (m) => [m[1]!, m[2] ?? "", m[3] ?? "", m[4]!.replace(/<[^>]+>/g, "")],
  );
}

describe("Excel workbook", () => {
  it("holds the parts a spreadsheet program needs", () => {
    const files = unzip(toXlsx(chartTable(BARS), "Ventas por región"));
    expect([...files.keys()]).toEqual([
      "[Content_Types].xml",
      "_rels/.rels",
      "xl/workbook.xml",
      "xl/_rels/workbook.xml.rels",
      "xl/worksheets/sheet1.xml",
      "xl/styles.xml",
    ]);
    expect(files.get("xl/workbook.xml")).toContain('<sheet name="Ventas por región"');
  });

  it.each<{ name: string; spec: Record<string, unknown>; cells: string[][] }>([
    {
      name: "numbers as numbers, texts escaped",
      spec: { ...BARS, data: { values: [{ grupo: "A & <B>", valor: 1200.5 }] } },
      cells: [
        ["A1", "1", "inlineStr", "Región"],
        ["B1", "1", "inlineStr", "Importe total"],
        ["A2", "", "inlineStr", "A &amp; &lt;B&gt;"],
        ["B2", "", "", "1200.5"],
      ],
    },
    {
      // 1 February 2024 is day 45323 of the spreadsheet calendar.
      name: "months and days as dates",
      spec: {
        data: { values: [{ m: "2024-02", d: "2024-02-29" }] },
        encoding: { x: { field: "m", type: "ordinal" }, y: { field: "d", type: "temporal" } },
      },
      cells: [
        ["A1", "1", "inlineStr", "m"],
        ["B1", "1", "inlineStr", "d"],
        ["A2", "3", "", "45323"],
        ["B2", "2", "", "45351"],
      ],
    },
  ])("writes $name", ({ spec, cells }) => {
    const sheet = unzip(toXlsx(chartTable(spec), "Hoja")).get("xl/worksheets/sheet1.xml")!;
    expect(sheetCells(sheet)).toEqual(cells);
  });

  it("leaves an empty cell for a missing value", () => {
    const table = {
      columns: [{ name: "a", field: "a", kind: "number" as const }],
      rows: [[null as TableCell]],
    };
    const sheet = unzip(toXlsx(table, "x")).get("xl/worksheets/sheet1.xml")!;
    expect(sheet).toContain('<row r="2"></row>');
  });
});
