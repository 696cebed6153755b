import type { DashboardWidget } from "./dashboardModel";

export const GRID_COLUMNS = 12;
const ROW_UNIT_PX = 40;
const DEFAULT_ROWS = 6;
const MIN_ROWS = 4;

/** The columns a widget spans: its width within 1 to 12, the whole row when it has none. */
export function widgetColumns(width: number | null | undefined): number {
  if (!width) {
    return GRID_COLUMNS;
  }
  return Math.min(GRID_COLUMNS, Math.max(1, Math.round(width)));
}

/** The least height of a chart widget in pixels; a chart needs some room to be read. */
export function chartMinHeightPx(height: number | null | undefined): number {
  const rows = height ? Math.max(height, MIN_ROWS) : DEFAULT_ROWS;
  return rows * ROW_UNIT_PX;
}

/** Key figures, and charts that have something to draw, in the order received. */
export function visibleWidgets(widgets: readonly DashboardWidget[]): DashboardWidget[] {
  return widgets.filter(
    (widget) => widget.type === "kpi" || (widget.spec !== null && widget.spec !== undefined),
  );
}
