import {
  validateRowType,
  validateUniqueRowFieldName,
} from "../../../../core/validation/columnChecks";
import { isReservedTableName } from "../../domain/columnTypes";
import type { ColumnRow } from "../../domain/schemaModel";

/** What the add-column row does with what was typed when it commits. */
export type ColumnEntryOutcome =
  { kind: "cancel" } | { kind: "refuse"; message: string } | { kind: "add"; row: ColumnRow };

/**
 * A blank name closes the row without a word (the user changed their mind); otherwise the
 * trimmed name must be new in the table and the type one the designer offers, and the first
 * complaint is what the box shows.
 */
export function columnEntryOutcome(
  name: string,
  type: string,
  rows: readonly ColumnRow[],
): ColumnEntryOutcome {
  const fieldName = name.trim();
  if (fieldName === "") {
    return { kind: "cancel" };
  }
  const message = validateUniqueRowFieldName(fieldName, rows) ?? validateRowType(type);
  return message === null ? { kind: "add", row: { fieldName, type } } : { kind: "refuse", message };
}

/** What renaming in place does with what was typed when it commits. */
export type RenameOutcome =
  { kind: "cancel" } | { kind: "refuse"; message: string } | { kind: "rename"; name: string };

/**
 * A column's new name: required and, compared ignoring case, taken by no other column of
 * the table (a change of case alone is a rename). The name as it was closes the field.
 */
export function columnRenameOutcome(
  name: string,
  current: string,
  rows: readonly ColumnRow[],
): RenameOutcome {
  const fieldName = name.trim();
  if (fieldName === current) {
    return { kind: "cancel" };
  }
  if (fieldName === "") {
    return { kind: "refuse", message: "Nombre de columna requerido" };
  }
  const others = rows.filter((row) => row.fieldName !== current);
  const message = validateUniqueRowFieldName(fieldName, others);
  return message === null ? { kind: "rename", name: fieldName } : { kind: "refuse", message };
}

/**
 * A table's new name: required and not one the backend keeps for itself. Two tables of the
 * same name may stand on the canvas while the user sorts them out; saving to the cloud and
 * generating wait for that.
 */
export function tableRenameOutcome(name: string, current: string): RenameOutcome {
  const headerTable = name.trim();
  if (headerTable === current) {
    return { kind: "cancel" };
  }
  if (headerTable === "") {
    return { kind: "refuse", message: "Nombre de tabla requerido" };
  }
  if (isReservedTableName(headerTable)) {
    return { kind: "refuse", message: `"${headerTable}" es un nombre reservado` };
  }
  return { kind: "rename", name: headerTable };
}
