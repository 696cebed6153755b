import type { ChartTable, TableCell } from "./chartTable";

// Spreadsheet programs read a file as UTF-8 only when it starts with the byte order mark.
const BOM = "\uFEFF";

function text(cell: TableCell): string {
  if (cell === null) return "";
  if (typeof cell === "number") return String(cell);
  if (typeof cell === "string") return cell;
  return cell.text;
}

// Quoted when a separator, a quote or a line break would otherwise split the field.
function field(value: string): string {
  return /[",\r\n]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value;
}

/**
 * The table as comma-separated values (RFC 4180: CRLF line ends, quotes doubled), the column
 * names first. Numbers are written with a point and no grouping, dates as ISO texts.
 */
export function toCsv(table: ChartTable): string {
  const lines = [table.columns.map((c) => field(c.name))];
  for (const row of table.rows) lines.push(row.map((cell) => field(text(cell))));
  return BOM + lines.map((line) => line.join(",")).join("\r\n") + "\r\n";
}
