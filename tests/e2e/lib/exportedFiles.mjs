// Reading the files the program exports the way other programs would: a PNG's and an SVG's
// size, a CSV's rows, a workbook's entries and a PDF's pages as text (poppler's pdftotext).
import { execFileSync } from "node:child_process";
import { inflateRawSync } from "node:zlib";

/** Width and height from a PNG's header; fails on anything that is not a PNG. */
export function pngSize(bytes) {
  if (bytes.subarray(0, 8).toString("hex") !== "89504e470d0a1a0a") throw new Error("not a PNG");
  if (bytes.toString("ascii", 12, 16) !== "IHDR") throw new Error("PNG without a header");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

/** The root element's size of an SVG document; fails when the text is not one. */
export function svgSize(text) {
  const root = /<svg\b[^>]*>/.exec(text)?.[0];
  if (!root || !text.trimEnd().endsWith("</svg>")) throw new Error("not an SVG document");
  const attribute = (name) => Number(new RegExp(`\\s${name}="([\\d.]+)"`).exec(root)?.[1]);
  return { width: attribute("width"), height: attribute("height") };
}

/** The rows of an RFC 4180 CSV (quoted fields, doubled quotes), the byte order mark dropped. */
export function csvRows(text) {
  const rows = [];
  let row = [];
  let field = "";
  let quoted = false;
  const body = text.replace(/^\uFEFF/, "");
  for (let i = 0; i < body.length; i += 1) {
    const c = body[i];
    if (quoted) {
      if (c === '"' && body[i + 1] === '"') {
        field += '"';
        i += 1;
      } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") {
      row.push(field);
      field = "";
    } else if (c === "\n") {
      row.push(field.replace(/\r$/, ""));
      rows.push(row);
      row = [];
      field = "";
    } else field += c;
  }
  if (field !== "" || row.length > 0) rows.push([...row, field]);
  return rows;
}

/** The entries of a ZIP archive (stored or deflated), by path, as text. */
export function zipEntries(bytes) {
  const entries = new Map();
  let at = 0;
  while (bytes.readUInt32LE(at) === 0x04034b50) {
    const method = bytes.readUInt16LE(at + 8);
    const size = bytes.readUInt32LE(at + 18);
    const nameLength = bytes.readUInt16LE(at + 26);
    const extra = bytes.readUInt16LE(at + 28);
    const name = bytes.toString("utf8", at + 30, at + 30 + nameLength);
    const start = at + 30 + nameLength + extra;
    const data = bytes.subarray(start, start + size);
    entries.set(name, (method === 8 ? inflateRawSync(data) : data).toString("utf8"));
    at = start + size;
  }
  return entries;
}

/** The text of each page of a PDF file, as pdftotext lays it out. */
export function pdfPages(path) {
  const text = execFileSync("pdftotext", ["-layout", path, "-"], { encoding: "utf8" });
  return text.split("\f").filter((page, i, all) => i < all.length - 1 || page.trim() !== "");
}

/** The number of pages pdfinfo counts, which checks the file's structure too. */
export function pdfPageCount(path) {
  const info = execFileSync("pdfinfo", [path], { encoding: "utf8" });
  return Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]);
}
