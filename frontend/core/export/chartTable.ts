import type { VegaLiteSpec } from "../charts/chartSpec";

/** How a column's cells are written: numbers as numbers, dates as dates, the rest as text. */
export type ColumnKind = "number" | "date" | "text";

export interface TableColumn {
  /** The axis or legend title, or the field's own name when the chart gives none. */
  name: string;
  field: string;
  kind: ColumnKind;
}

/** A date cell keeps the text it came as ("2024-03") and the day it stands for. */
export interface DateCell {
  date: Date;
  /** "month" when the text named a month only, so that writers show it as one. */
  grain: "day" | "month";
  text: string;
}

export type TableCell = number | string | DateCell | null;

export interface ChartTable {
  columns: TableColumn[];
  rows: TableCell[][];
}

// Channels in the order a reader expects the columns: the categories first, then the
// values, then what splits them into series.
const CHANNEL_ORDER = [
  "x",
  "y",
  "theta",
  "radius",
  "text",
  "color",
  "row",
  "column",
  "size",
  "shape",
];

const MONTH = /^(\d{4})-(\d{2})$/;
const DAY = /^(\d{4})-(\d{2})-(\d{2})(?:[T ][\d:.]+Z?)?$/;

type Row = Record<string, unknown>;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A spec's rows sit in `data.values`; a layered chart may carry them in its first layer.
function inlineRows(spec: VegaLiteSpec): Row[] {
  const candidates = [spec, ...(Array.isArray(spec.layer) ? spec.layer : [])];
  for (const candidate of candidates) {
    if (!isRecord(candidate) || !isRecord(candidate.data)) continue;
    const values = candidate.data.values;
    if (Array.isArray(values)) return values.filter(isRecord);
  }
  return [];
}

function encodingOf(spec: VegaLiteSpec): Record<string, unknown> {
  if (isRecord(spec.encoding)) return spec.encoding;
  const layers = Array.isArray(spec.layer) ? spec.layer : [];
  for (const layer of layers) {
    if (isRecord(layer) && isRecord(layer.encoding)) return layer.encoding;
  }
  return {};
}

/** The date a text stands for, when it is an ISO day or month ("2024-03-05", "2024-03"). */
export function parseDateText(text: string): DateCell | null {
  const month = MONTH.exec(text);
  if (month) {
    const [year, mon] = [Number(month[1]), Number(month[2])];
    if (mon < 1 || mon > 12) return null;
    return { date: new Date(Date.UTC(year, mon - 1, 1)), grain: "month", text };
  }
  const day = DAY.exec(text);
  if (day) {
    const [year, mon, dom] = [Number(day[1]), Number(day[2]), Number(day[3])];
    const date = new Date(Date.UTC(year, mon - 1, dom));
    if (date.getUTCMonth() !== mon - 1 || date.getUTCDate() !== dom) return null;
    return { date, grain: "day", text: day[0].slice(0, 10) };
  }
  return null;
}

function kindOf(type: unknown, field: string, rows: Row[]): ColumnKind {
  const present = rows.map((row) => row[field]).filter((v) => v !== null && v !== undefined);
  if (type === "quantitative") return "number";
  if (present.length === 0) return "text";
  if (present.every((v) => typeof v === "number" && Number.isFinite(v))) return "number";
  if (present.every((v) => typeof v === "string" && parseDateText(v) !== null)) return "date";
  if (type === "temporal" && present.every((v) => typeof v === "number")) return "date";
  return "text";
}

function cellOf(value: unknown, kind: ColumnKind): TableCell {
  if (value === null || value === undefined) return null;
  if (kind === "number") {
    const n = typeof value === "number" ? value : Number(value);
    return Number.isFinite(n) ? n : String(value);
  }
  if (kind === "date") {
    if (typeof value === "number") {
      const date = new Date(value);
      return { date, grain: "day", text: date.toISOString().slice(0, 10) };
    }
    return parseDateText(String(value)) ?? String(value);
  }
  return typeof value === "object" ? JSON.stringify(value) : String(value);
}

/**
 * The chart's own inline data as a table: one column per encoded field, titled as the chart
 * titles its axis or legend, in the order of the channels, then any other field the rows
 * carry. A spec without inline rows gives an empty table.
 */
export function chartTable(spec: VegaLiteSpec): ChartTable {
  const rows = inlineRows(spec);
  const encoding = encodingOf(spec);
  const channels = Object.keys(encoding).sort((a, b) => {
    const rank = (c: string) => (CHANNEL_ORDER.includes(c) ? CHANNEL_ORDER.indexOf(c) : 99);
    return rank(a) - rank(b);
  });
  const columns: TableColumn[] = [];
  const seen = new Set<string>();
  for (const channel of channels) {
    const definition = encoding[channel];
    if (!isRecord(definition) || typeof definition.field !== "string") continue;
    const field = definition.field;
    if (seen.has(field)) continue;
    seen.add(field);
    const title =
      typeof definition.title === "string" && definition.title.trim() !== ""
        ? definition.title
        : field;
    columns.push({ name: title, field, kind: kindOf(definition.type, field, rows) });
  }
  for (const row of rows) {
    for (const field of Object.keys(row)) {
      if (seen.has(field)) continue;
      seen.add(field);
      columns.push({ name: field, field, kind: kindOf(undefined, field, rows) });
    }
  }
  return {
    columns,
    rows: rows.map((row) => columns.map((column) => cellOf(row[column.field], column.kind))),
  };
}
