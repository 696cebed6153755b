import type { TableCycle } from "./SchemaFormulaRules";

/** What the live check says of the text being written in the formula editor. */
export type DraftCheck =
  | { state: "empty" }
  | { state: "valid"; normalized: string; unverified: boolean }
  | { state: "invalid"; message: string };

/**
 * Saving stores a valid formula, or removes the column's formula when the text was
 * cleared; clearing a column that had none would change nothing, so it is not offered.
 */
export function canSaveDraft(check: DraftCheck, columnHasFormula: boolean): boolean {
  return check.state === "valid" || (check.state === "empty" && columnHasFormula);
}

/** The formula to store for a savable draft: the normalised text, or none for an empty one. */
export function draftFormula(check: DraftCheck): string | undefined {
  return check.state === "valid" ? check.normalized : undefined;
}

/**
 * The reported cycle of `table` that passes through `column`, if any. The schema rules
 * place a cycle on its first column only, so a formula that closes a cycle from a column
 * later in it would otherwise look fine on its own column.
 */
export function cycleThrough(
  cycles: readonly TableCycle[],
  table: string,
  column: string,
): TableCycle | undefined {
  const tableKey = table.trim().toLowerCase();
  const columnKey = column.trim().toLowerCase();
  return cycles.find(
    (cycle) => cycle.table.trim().toLowerCase() === tableKey && cycle.columns.includes(columnKey),
  );
}
