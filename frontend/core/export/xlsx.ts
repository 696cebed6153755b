import type { ChartTable, TableCell } from "./chartTable";
import { zip } from "./zip";

// Cell styles of the workbook, by index into cellXfs below.
const STYLE = { header: 1, day: 2, month: 3 } as const;
// Days from the spreadsheet epoch (30 December 1899) to the Unix epoch.
const EPOCH_OFFSET_DAYS = 25569;
const MS_PER_DAY = 86_400_000;
// Sheet names may not hold these characters and are at most 31 long.
const SHEET_NAME_FORBIDDEN = /[\\/?*[\]:]/g;

function escapeXml(text: string): string {
  return (
    text
      .replaceAll("&", "&amp;")
      .replaceAll("<", "&lt;")
      .replaceAll(">", "&gt;")
      .replaceAll('"', "&quot;")
      // eslint-disable-next-line no-control-regex -- XML 1.0 cannot hold these characters
      .replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F]/g, "")
  );
}

/** "A" for 0, "Z" for 25, "AA" for 26, as spreadsheets name their columns. */
export function columnName(index: number): string {
  let name = "";
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) {
    name = String.fromCharCode(65 + ((n - 1) % 26)) + name;
  }
  return name;
}

/** A date as the spreadsheet's day number (whole days; the day's own date, in UTC). */
export function serialDate(date: Date): number {
  return date.getTime() / MS_PER_DAY + EPOCH_OFFSET_DAYS;
}

function cellXml(ref: string, cell: TableCell, header = false): string {
  if (cell === null) return "";
  if (typeof cell === "number") return `<c r="${ref}"><v>${cell}</v></c>`;
  if (typeof cell === "string") {
    const style = header ? ` s="${STYLE.header}"` : "";
    return `<c r="${ref}"${style} t="inlineStr"><is><t xml:space="preserve">${escapeXml(cell)}</t></is></c>`;
  }
  const style = cell.grain === "month" ? STYLE.month : STYLE.day;
  return `<c r="${ref}" s="${style}"><v>${serialDate(cell.date)}</v></c>`;
}

function sheetXml(table: ChartTable): string {
  const rows = [table.columns.map((c) => c.name as TableCell), ...table.rows];
  const body = rows
    .map((row, r) => {
      const cells = row.map((cell, c) => cellXml(`${columnName(c)}${r + 1}`, cell, r === 0));
      return `<row r="${r + 1}">${cells.join("")}</row>`;
    })
    .join("");
  const widths = table.columns
    .map(
      (c, i) =>
        `<col min="${i + 1}" max="${i + 1}" width="${Math.min(60, Math.max(12, c.name.length + 2))}" customWidth="1"/>`,
    )
    .join("");
  return (
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` +
    `<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">` +
    (widths ? `<cols>${widths}</cols>` : "") +
    `<sheetData>${body}</sheetData></worksheet>`
  );
}

const CONTENT_TYPES =
  `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` +
  `<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
  `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
  `<Default Extension="xml" ContentType="application/xml"/>` +
  `<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>` +
  `<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>` +
  `<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>` +
  `</Types>`;

const ROOT_RELS =
  `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` +
  `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
  `<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>` +
  `</Relationships>`;

const WORKBOOK_RELS =
  `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` +
  `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
  `<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>` +
  `<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>` +
  `</Relationships>`;

const STYLES =
  `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` +
  `<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">` +
  `<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/><numFmt numFmtId="165" formatCode="yyyy-mm"/></numFmts>` +
  `<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>` +
  `<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>` +
  `<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>` +
  `<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>` +
  `<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>` +
  `<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>` +
  `<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>` +
  `<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>` +
  `</styleSheet>`;

/** A sheet name from a chart's title, within the format's limits. */
export function sheetName(title: string): string {
  const cleaned = title
    .replace(SHEET_NAME_FORBIDDEN, " ")
    .replace(/^'+|'+$/g, "")
    .trim();
  return (cleaned || "Datos").slice(0, 31);
}

/**
 * A workbook (.xlsx) of one sheet holding the table: column names in bold in the first row,
 * numbers as numbers, dates as date cells ("yyyy-mm-dd", or "yyyy-mm" for months), texts
 * as inline strings.
 */
export function toXlsx(table: ChartTable, title: string): Uint8Array {
  const encoder = new TextEncoder();
  const workbook =
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` +
    `<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">` +
    `<sheets><sheet name="${escapeXml(sheetName(title))}" sheetId="1" r:id="rId1"/></sheets></workbook>`;
  return zip([
    { path: "[Content_Types].xml", data: encoder.encode(CONTENT_TYPES) },
    { path: "_rels/.rels", data: encoder.encode(ROOT_RELS) },
    { path: "xl/workbook.xml", data: encoder.encode(workbook) },
    { path: "xl/_rels/workbook.xml.rels", data: encoder.encode(WORKBOOK_RELS) },
    { path: "xl/worksheets/sheet1.xml", data: encoder.encode(sheetXml(table)) },
    { path: "xl/styles.xml", data: encoder.encode(STYLES) },
  ]);
}
