import {
  validateRowType,
  validateUniqueRowFieldName,
} from "../../../../core/validation/columnChecks";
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
