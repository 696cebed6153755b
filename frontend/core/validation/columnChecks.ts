// The checks a table box of the schema designer runs when a column is added by hand. They
// answer a Spanish text to show, or null when the column may be added. They live in the
// core because the shared validator service offers them; the schema feature reads the
// designer's type list from here too.

/** The types offered by the designer, in display order; the first is a new column's default. */
export const DESIGNER_TYPES = ["string", "integer", "decimal"] as const;

export type DesignerType = (typeof DESIGNER_TYPES)[number];

/** The caller passes the trimmed name; existing names are compared ignoring case. */
export function validateUniqueRowFieldName(
  name: string,
  rows: readonly { fieldName: string }[],
): string | null {
  const wanted = name.toLowerCase();
  const taken = rows.some((row) => row.fieldName.toLowerCase() === wanted);
  return taken ? "Ya existe una fila con ese nombre en esta tabla" : null;
}

/** Only the designer's own type words, exactly as written. */
export function validateRowType(type: string): string | null {
  return (DESIGNER_TYPES as readonly string[]).includes(type)
    ? null
    : "El tipo de campo no es válido";
}
