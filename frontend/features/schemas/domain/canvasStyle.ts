// The look of canvas items built by the program rather than drawn by hand.

/** The interface's primary colour, as edges built from a definition refer to it. */
export const PRIMARY_STROKE = "var(--color-primary)";

/** The same colour written out, used by edges drawn by hand. */
export const HAND_DRAWN_STROKE = "#c5f404";

export const EDGE_STROKE_WIDTH = 2;

/**
 * Size of a table box built from a definition: this width, and at least this height; a
 * box with more columns grows to show them all, up to `maxHeight`, and scrolls past it.
 */
export const TABLE_BOX = { width: 256, height: 208, maxHeight: 456 } as const;

/**
 * What a table box's content takes, in pixels: the heading with its button and rule, one
 * column line (its badges are the tallest part), the list's own padding, and the frame.
 */
export const BOX_PARTS = { heading: 41, line: 28, listPadding: 8, frame: 2 } as const;

/** The height a box built from a definition gets for `columns` columns. */
export function tableBoxHeight(columns: number): number {
  const content = BOX_PARTS.heading + BOX_PARTS.listPadding + BOX_PARTS.frame;
  const wanted = content + columns * BOX_PARTS.line;
  return Math.min(Math.max(wanted, TABLE_BOX.height), TABLE_BOX.maxHeight);
}

/**
 * Grid of boxes built from a definition: four per row, `stepX` apart; a row starts `gapY`
 * below the tallest box of the row above it.
 */
export const TABLE_GRID = { perRow: 4, stepX: 320, gapY: 92 } as const;

/** Room left around the tables when the view is fitted to them, in pixels. */
export const FIT_MARGIN = 48;

/**
 * The padding of a fitted view: a margin on every side, and on the right also the width
 * of what floats over the canvas there (the toolbar, the assistant panel when open).
 */
export function fitPadding(coveredRight: number) {
  const margin = `${FIT_MARGIN}px` as const;
  return {
    top: margin,
    bottom: margin,
    left: margin,
    right: `${Math.max(0, Math.ceil(coveredRight)) + FIT_MARGIN}px` as const,
  };
}
