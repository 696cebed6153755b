// The column type vocabulary. The designer offers three types; definitions from the backend
// may carry other words, read through these sets after trimming and lower-casing.

import type { DesignerType } from "../../../core/validation/columnChecks";

// The designer's own type list belongs to the shared column checks of the core.
export { DESIGNER_TYPES, type DesignerType } from "../../../core/validation/columnChecks";

const NUMERIC_TYPES: ReadonlySet<string> = new Set([
  "integer",
  "int",
  "bigint",
  "long",
  "decimal",
  "numeric",
  "float",
  "double",
  "number",
]);

const INTEGER_KEY_TYPES: ReadonlySet<string> = new Set(["integer", "int", "bigint", "long"]);

/** A reference to such a column is a number in formulas. */
export function isNumericType(type: string): boolean {
  return NUMERIC_TYPES.has(type.trim().toLowerCase());
}

/** Only a column of such a type can be the table's self-numbering primary key. */
export function isIntegerKeyType(type: string): boolean {
  return INTEGER_KEY_TYPES.has(type.trim().toLowerCase());
}

/** The designer type a definition's type word is shown as. */
export function canvasType(type: string): DesignerType {
  const word = type.trim().toLowerCase();
  return word === "integer" || word === "decimal" ? word : "string";
}

const TYPE_LABELS: ReadonlyMap<string, string> = new Map<DesignerType, string>([
  ["string", "Texto"],
  ["integer", "Número entero"],
  ["decimal", "Número decimal"],
]);

/** How a type is named to the user; a word the designer does not offer is shown as written. */
export function typeLabel(type: string): string {
  return TYPE_LABELS.get(type) ?? type;
}

/** Table names the backend keeps for itself; column names may use them. */
const RESERVED_TABLE_NAMES: ReadonlySet<string> = new Set([
  "users",
  "user",
  "tenant",
  "tenants",
  "role",
  "roles",
  "permission",
  "permissions",
  "audit",
  "audits",
  "log",
  "logs",
  "session",
  "sessions",
  "schema",
  "schemas",
  "table",
  "tables",
  "column",
  "columns",
  "metadata",
]);

export function isReservedTableName(name: string): boolean {
  return RESERVED_TABLE_NAMES.has(name.trim().toLowerCase());
}
