import type { ColumnRow, FormulaIssue } from "../../domain/schemaModel";

export type BadgeTone = "error" | "formula" | "empty";

/**
 * The "fx" badge of a column: what its tooltip says and how it looks, or null when it is
 * not shown (a frozen schema offers no formula to add).
 */
export function formulaBadge(
  row: ColumnRow,
  issue: FormulaIssue | undefined,
  readOnly: boolean,
): { label: string; tone: BadgeTone } | null {
  if (issue !== undefined) {
    return { label: `Fórmula con error: ${issue.message}`, tone: "error" };
  }
  if (row.formula !== undefined) {
    return { label: `Fórmula: ${row.formula}`, tone: "formula" };
  }
  return readOnly ? null : { label: "Agregar fórmula", tone: "empty" };
}
