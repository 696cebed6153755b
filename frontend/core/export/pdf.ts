import { concatBytes } from "./zip";

/** Something drawn on a page; positions and sizes in layout pixels from the top left. */
export type PdfItem =
  | {
      kind: "text";
      x: number;
      y: number;
      size: number;
      text: string;
      bold?: boolean;
      /** An RGB colour, each part 0..1. */
      color?: readonly [number, number, number];
    }
  | {
      kind: "rect";
      x: number;
      y: number;
      width: number;
      height: number;
      color: readonly [number, number, number];
    }
  | { kind: "image"; x: number; y: number; width: number; height: number; image: PdfJpeg };

/** A JPEG image: its bytes and its size in pixels. */
export interface PdfJpeg {
  data: Uint8Array;
  width: number;
  height: number;
}

export interface PdfPage {
  items: PdfItem[];
}

export interface PdfDocument {
  /** Width and height of a page in layout pixels; each page is scaled onto an A4 sheet. */
  pageWidth: number;
  pageHeight: number;
  pages: PdfPage[];
  title?: string;
}

/** A4 in points, portrait. */
export const A4_WIDTH_PT = 595.28;
export const A4_HEIGHT_PT = 841.89;

// Latin texts go through the standard fonts' WinAnsi encoding: Latin-1 as is, plus the few
// Windows-1252 extras (€, dashes, quotes) by their code; anything else becomes "?".
const WIN_ANSI_EXTRAS: Record<string, number> = {
  "€": 0x80,
  "‚": 0x82,
  "„": 0x84,
  "…": 0x85,
  "‘": 0x91,
  "’": 0x92,
  "“": 0x93,
  "”": 0x94,
  "•": 0x95,
  "–": 0x96,
  "—": 0x97,
};

function pdfString(text: string): string {
  let out = "(";
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    const byte =
      WIN_ANSI_EXTRAS[ch] ??
      (code === 0xa0 ? 0x20 : code < 0x20 ? 0x20 : code <= 0xff ? code : 0x3f);
    if (byte === 0x28 || byte === 0x29 || byte === 0x5c) out += `\\${String.fromCharCode(byte)}`;
    else if (byte < 0x80) out += String.fromCharCode(byte);
    else out += `\\${byte.toString(8).padStart(3, "0")}`;
  }
  return `${out})`;
}

function num(n: number): string {
  return Number.isInteger(n) ? String(n) : n.toFixed(3).replace(/0+$/, "").replace(/\.$/, "");
}

function rgb(color: readonly [number, number, number]): string {
  return color.map(num).join(" ");
}

// The content of one page, in layout pixels flipped to the PDF's bottom-left origin.
function pageContent(page: PdfPage, doc: PdfDocument, imageNames: Map<PdfJpeg, string>): string {
  const scale = A4_WIDTH_PT / doc.pageWidth;
  const ops: string[] = [`q ${num(scale)} 0 0 ${num(scale)} 0 0 cm`];
  for (const item of page.items) {
    const bottom = doc.pageHeight - item.y;
    if (item.kind === "rect") {
      ops.push(
        `${rgb(item.color)} rg ${num(item.x)} ${num(bottom - item.height)} ${num(item.width)} ${num(item.height)} re f`,
      );
    } else if (item.kind === "image") {
      ops.push(
        `q ${num(item.width)} 0 0 ${num(item.height)} ${num(item.x)} ${num(bottom - item.height)} cm /${imageNames.get(item.image)} Do Q`,
      );
    } else {
      const font = item.bold ? "F2" : "F1";
      ops.push(
        `BT ${rgb(item.color ?? [0, 0, 0])} rg /${font} ${num(item.size)} Tf ${num(item.x)} ${num(bottom - item.size)} Td ${pdfString(item.text)} Tj ET`,
      );
    }
  }
  ops.push("Q");
  return ops.join("\n");
}

/**
 * A PDF file of the document's pages: the standard Helvetica faces for text, so that any
 * reader (and a text extractor) reads it without embedded fonts, and JPEG images as they are.
 */
export function toPdf(doc: PdfDocument): Uint8Array {
  const encoder = new TextEncoder();
  const parts: Uint8Array[] = [];
  const offsets: number[] = [];
  let length = 0;
  const push = (part: string | Uint8Array) => {
    const bytes = typeof part === "string" ? encoder.encode(part) : part;
    parts.push(bytes);
    length += bytes.length;
  };
  // Objects are numbered in the order written; 1 catalogue, 2 page tree, 3-4 fonts, 5 info.
  const object = (id: number, body: string | Uint8Array[]) => {
    offsets[id] = length;
    push(`${id} 0 obj\n`);
    if (typeof body === "string") push(body);
    else body.forEach(push);
    push("\nendobj\n");
  };

  const images = [
    ...new Set(
      doc.pages.flatMap((p) => p.items.flatMap((i) => (i.kind === "image" ? [i.image] : []))),
    ),
  ];
  const imageNames = new Map(images.map((image, i) => [image, `Im${i + 1}`]));
  const firstImageId = 6;
  const firstPageId = firstImageId + images.length;
  const pageIds = doc.pages.map((_, i) => firstPageId + i * 2);

  push("%PDF-1.4\n%\u00e2\u00e3\u00cf\u00d3\n");
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  object(
    2,
    `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${pageIds.length} >>`,
  );
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  object(
    4,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
  );
  object(5, `<< /Producer (Virelant) /Title ${pdfString(doc.title ?? "")} >>`);
  images.forEach((image, i) => {
    object(firstImageId + i, [
      encoder.encode(
        `<< /Type /XObject /Subtype /Image /Width ${image.width} /Height ${image.height} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${image.data.length} >>\nstream\n`,
      ),
      image.data,
      encoder.encode("\nendstream"),
    ]);
  });
  const xObjects = images
    .map((image, i) => `/${imageNames.get(image)} ${firstImageId + i} 0 R`)
    .join(" ");
  doc.pages.forEach((page, i) => {
    const content = encoder.encode(pageContent(page, doc, imageNames));
    object(
      pageIds[i]!,
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${A4_WIDTH_PT} ${num(A4_WIDTH_PT * (doc.pageHeight / doc.pageWidth))}] ` +
        `/Resources << /Font << /F1 3 0 R /F2 4 0 R >> /XObject << ${xObjects} >> >> /Contents ${pageIds[i]! + 1} 0 R >>`,
    );
    object(pageIds[i]! + 1, [
      encoder.encode(`<< /Length ${content.length} >>\nstream\n`),
      content,
      encoder.encode("\nendstream"),
    ]);
  });

  const count = firstPageId + doc.pages.length * 2;
  const xref = length;
  let table = `xref\n0 ${count}\n0000000000 65535 f \n`;
  for (let id = 1; id < count; id++) table += `${String(offsets[id]).padStart(10, "0")} 00000 n \n`;
  push(table);
  push(`trailer\n<< /Size ${count} /Root 1 0 R /Info 5 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return concatBytes(parts);
}
