import { DESIGNER_TYPES } from "./columnTypes";
import type { ColumnRow } from "./schemaModel";

// The checks a table box runs when a column is added by hand. They answer a Spanish text to
// show, or null when the column may be added.

/** The caller passes the trimmed name; existing names are compared ignoring case. */
export function validateUniqueRowFieldName(
  name: string,
  rows: readonly Pick<ColumnRow, "fieldName">[],
): string | null {
  const wanted = name.toLowerCase();
  const taken = rows.some((row) => row.fieldName.toLowerCase() === wanted);
  return taken ? "Ya existe una fila con ese nombre en esta tabla" : null;
}

export function validateRowType(type: string): string | null {
  return (DESIGNER_TYPES as readonly string[]).includes(type)
    ? null
    : "El tipo de campo no es válido";
}
