/** A piece of a laid-out sheet: where it sits, in pixels from the sheet's top left. */
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface GridItem {
  /** Columns out of 12. */
  columns: number;
  height: number;
}

export interface GridOptions {
  /** The sheet's width, the screen width the layout stands for. */
  width: number;
  padding: number;
  gap: number;
  /** Where the grid starts below the sheet's top (after the header). */
  top: number;
}

const COLUMNS = 12;

/**
 * Items placed left to right in rows of twelve columns, as the dashboard's grid places its
 * widgets: an item that does not fit in what is left of a row starts the next one, and a
 * row is as tall as its tallest item. Answers one box per item, in order, and the rows as
 * lists of item indexes.
 */
export function layoutGrid(
  items: readonly GridItem[],
  options: GridOptions,
): { boxes: Box[]; rows: number[][]; height: number } {
  const inner = options.width - options.padding * 2;
  const column = (inner - options.gap * (COLUMNS - 1)) / COLUMNS;
  const boxes: Box[] = [];
  const rows: number[][] = [];
  let used = COLUMNS;
  let y = options.top;
  let rowHeight = 0;
  items.forEach((item, index) => {
    const span = Math.min(COLUMNS, Math.max(1, Math.round(item.columns)));
    if (used + span > COLUMNS) {
      if (rows.length > 0) y += rowHeight + options.gap;
      rows.push([]);
      used = 0;
      rowHeight = 0;
    }
    boxes.push({
      x: options.padding + used * (column + options.gap),
      y,
      width: span * column + (span - 1) * options.gap,
      height: item.height,
    });
    rows[rows.length - 1]!.push(index);
    used += span;
    rowHeight = Math.max(rowHeight, item.height);
  });
  const height = (rows.length > 0 ? y + rowHeight : options.top) + options.padding;
  return { boxes, rows, height };
}

export interface PagedBox extends Box {
  page: number;
}

/**
 * The rows of a laid-out sheet split over pages of `pageHeight`: a row that would cross a
 * page's end moves whole to the top of the next page (below `margin`), so that no item is
 * cut. A row taller than a page keeps a page of its own and is cut only there, where
 * nothing could avoid it. The first page keeps the sheet's own top (its header).
 */
export function paginate(
  boxes: readonly Box[],
  rows: readonly number[][],
  pageHeight: number,
  margin: number,
): PagedBox[] {
  const paged: PagedBox[] = boxes.map((box) => ({ ...box, page: 0 }));
  let page = 0;
  let shift = 0; // how far this page's rows move up from their place on the sheet
  for (const row of rows) {
    const top = Math.min(...row.map((i) => boxes[i]!.y));
    const bottom = Math.max(...row.map((i) => boxes[i]!.y + boxes[i]!.height));
    if (bottom - shift > pageHeight - margin && top - shift > margin) {
      page += 1;
      shift = top - margin;
    }
    for (const i of row) {
      paged[i] = { ...boxes[i]!, y: boxes[i]!.y - shift, page };
    }
  }
  return paged;
}
