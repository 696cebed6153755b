// Writes a real .xlsx workbook of an exact size with nothing but node: a zip of
// stored (uncompressed) entries whose shared strings are random text. Stored
// entries keep the size exact and predictable; random text keeps anything on the
// way (a compressing proxy, a transport) from shrinking what is sent.
import { randomBytes } from "node:crypto";
import { writeFileSync } from "node:fs";
import { crc32 } from "node:zlib";

const CONTENT_TYPES = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>`;

const ROOT_RELS = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>`;

const WORKBOOK = (sheet) => `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="${sheet}" sheetId="1" r:id="rId1"/></sheets></workbook>`;

const WORKBOOK_RELS = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>`;

// DOS date and time of 2026-01-01 00:00, so two runs differ only in their random text.
const DOS_TIME = 0;
const DOS_DATE = ((2026 - 1980) << 9) | (1 << 5) | 1;

/** A zip archive of stored entries: [{ name, data: Buffer }] -> Buffer. */
export function storedZip(entries) {
  const parts = [];
  const central = [];
  let offset = 0;
  for (const { name, data } of entries) {
    const fileName = Buffer.from(name, "utf8");
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(10, 4); // version needed: stored entries only
    local.writeUInt16LE(0, 6);
    local.writeUInt16LE(0, 8); // method: stored
    local.writeUInt16LE(DOS_TIME, 10);
    local.writeUInt16LE(DOS_DATE, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(fileName.length, 26);
    local.writeUInt16LE(0, 28);
    parts.push(local, fileName, data);

    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(20, 4);
    entry.writeUInt16LE(10, 6);
    entry.writeUInt16LE(0, 8);
    entry.writeUInt16LE(0, 10);
    entry.writeUInt16LE(DOS_TIME, 12);
    entry.writeUInt16LE(DOS_DATE, 14);
    entry.writeUInt32LE(crc, 16);
    entry.writeUInt32LE(data.length, 20);
    entry.writeUInt32LE(data.length, 24);
    entry.writeUInt16LE(fileName.length, 28);
    // extra, comment, disk, internal and external attributes: all zero
    entry.writeUInt32LE(offset, 42);
    central.push(entry, fileName);
    offset += local.length + fileName.length + data.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, directory, end]);
}

function sheetXml(rows) {
  const lines = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
    '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>',
    '<row r="1"><c r="A1" t="inlineStr"><is><t>id</t></is></c><c r="B1" t="inlineStr"><is><t>texto</t></is></c></row>'];
  for (let i = 0; i < rows; i++) {
    const r = i + 2;
    lines.push(`<row r="${r}"><c r="A${r}"><v>${i + 1}</v></c><c r="B${r}" t="s"><v>${i}</v></c></row>`);
  }
  lines.push("</sheetData></worksheet>");
  return Buffer.from(lines.join(""), "utf8");
}

function sharedStringsXml(texts) {
  const head = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="${texts.length}" uniqueCount="${texts.length}">`;
  return Buffer.from(head + texts.map((t) => `<si><t>${t}</t></si>`).join("") + "</sst>", "utf8");
}

// base64url only uses letters, digits, "-" and "_": nothing XML needs escaped.
const randomText = (length) => randomBytes(Math.ceil((length * 3) / 4) + 3).toString("base64url").slice(0, length);

function workbook(texts, sheet) {
  return storedZip([
    { name: "[Content_Types].xml", data: Buffer.from(CONTENT_TYPES) },
    { name: "_rels/.rels", data: Buffer.from(ROOT_RELS) },
    { name: "xl/workbook.xml", data: Buffer.from(WORKBOOK(sheet)) },
    { name: "xl/_rels/workbook.xml.rels", data: Buffer.from(WORKBOOK_RELS) },
    { name: "xl/worksheets/sheet1.xml", data: sheetXml(texts.length) },
    { name: "xl/sharedStrings.xml", data: sharedStringsXml(texts) },
  ]);
}

/**
 * A workbook of exactly `bytes` bytes: one sheet (`sheet`) with a header row "id",
 * "texto" and one row per random string of about `textLength` characters. The last
 * string's length absorbs the remainder, which is possible because stored entries
 * grow byte for byte with their text.
 */
export function randomWorkbook(bytes, { sheet = "Datos", textLength = 1000 } = {}) {
  const empty = workbook([], sheet).length;
  // Rows grow a little as their numbers get longer: size a trial build, then fit
  // the row count to its average and leave the last row to absorb the rest.
  let rows = Math.max(1, Math.floor((bytes - empty) / (textLength + 100)));
  let texts = Array.from({ length: rows }, () => randomText(textLength));
  const perRow = (workbook(texts, sheet).length - empty) / rows;
  rows = Math.max(1, Math.floor((bytes - empty) / perRow) - 1);
  texts = Array.from({ length: rows }, (_, i) => texts[i] ?? randomText(textLength));
  // Growing the last string by n characters grows the file by exactly n bytes.
  const short = bytes - workbook(texts, sheet).length;
  if (textLength + short < 1) throw new Error(`cannot make a workbook of ${bytes} bytes`);
  texts[rows - 1] = randomText(textLength + short);
  const out = workbook(texts, sheet);
  if (out.length !== bytes) throw new Error(`workbook is ${out.length} bytes, wanted ${bytes}`);
  return out;
}

export function writeRandomWorkbook(path, bytes, options) {
  const data = randomWorkbook(bytes, options);
  writeFileSync(path, data);
  return data.length;
}

const REGIONS = ["Norte", "Sur", "Este", "Oeste", "Centro"];
const PRODUCTS = Array.from({ length: 20 }, (_, i) => `Producto ${String(i + 1).padStart(2, "0")}`);

/**
 * A sales sheet ("Ventas") of `rows` rows: Fecha (ISO text over two years), Región,
 * Producto, Cantidad and Total, with texts written inline. The values follow a fixed
 * pattern, so two runs load the same data.
 */
export function salesWorkbook(rows) {
  const inline = (ref, text) => `<c r="${ref}" t="inlineStr"><is><t>${text}</t></is></c>`;
  const header = ["Fecha", "Región", "Producto", "Cantidad", "Total"];
  const lines = [
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
    '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>',
    `<row r="1">${header.map((name, i) => inline(`${"ABCDE"[i]}1`, name)).join("")}</row>`,
  ];
  const start = Date.UTC(2025, 0, 1);
  for (let i = 0; i < rows; i++) {
    const r = i + 2;
    const day = new Date(start + (i % 730) * 86_400_000).toISOString().slice(0, 10);
    const quantity = 1 + (i % 9);
    const total = quantity * (5 + (i % 17));
    lines.push(
      `<row r="${r}">${inline(`A${r}`, day)}${inline(`B${r}`, REGIONS[i % REGIONS.length])}` +
        `${inline(`C${r}`, PRODUCTS[(i * 7) % PRODUCTS.length])}` +
        `<c r="D${r}"><v>${quantity}</v></c><c r="E${r}"><v>${total}</v></c></row>`,
    );
  }
  lines.push("</sheetData></worksheet>");
  return storedZip([
    { name: "[Content_Types].xml", data: Buffer.from(CONTENT_TYPES) },
    { name: "_rels/.rels", data: Buffer.from(ROOT_RELS) },
    { name: "xl/workbook.xml", data: Buffer.from(WORKBOOK("Ventas")) },
    { name: "xl/_rels/workbook.xml.rels", data: Buffer.from(WORKBOOK_RELS) },
    { name: "xl/worksheets/sheet1.xml", data: Buffer.from(lines.join(""), "utf8") },
    { name: "xl/sharedStrings.xml", data: sharedStringsXml([]) },
  ]);
}
