// The look of canvas items built by the program rather than drawn by hand.

/** The interface's primary colour, as edges built from a definition refer to it. */
export const PRIMARY_STROKE = "var(--color-primary)";

/** The same colour written out, used by edges drawn by hand. */
export const HAND_DRAWN_STROKE = "#c5f404";

export const EDGE_STROKE_WIDTH = 2;

/** Size of a table box built from a definition. */
export const TABLE_BOX = { width: 256, height: 208 } as const;

/** Grid of boxes built from a definition: four per row. */
export const TABLE_GRID = { perRow: 4, stepX: 320, stepY: 300 } as const;
