import { isIntegerKeyType } from "./columnTypes";
import type { FormulaColumn } from "./schemaModel";
import { listOf, textField } from "./unchecked";

/**
 * Position of the table's self-numbering primary key among its columns, or -1. The names
 * "id", "[table]_id" and "id_[table]" are tried in that order, and only an integer-typed
 * column qualifies, so a text "id" does not hide an integer "id_ventas".
 */
export function primaryKeyIndex(tableName: string, columns: readonly FormulaColumn[]): number {
  const table = tableName.trim().toLowerCase();
  for (const candidate of ["id", `${table}_id`, `id_${table}`]) {
    const index = columns.findIndex(
      (column) => column.name.trim().toLowerCase() === candidate && isIntegerKeyType(column.type),
    );
    if (index >= 0) {
      return index;
    }
  }
  return -1;
}

/** "table.column", trimmed and lower-cased, the form relation columns are looked up by. */
export function columnKey(table: string, column: string): string {
  return `${table.trim().toLowerCase()}.${column.trim().toLowerCase()}`;
}

/**
 * The columns that hold a relation (their from side): values are picked from the related
 * table's keys, never computed. Relations without a from column, or malformed, add none.
 */
export function relationColumnKeys(relations: unknown): Set<string> {
  const keys = new Set<string>();
  for (const relation of listOf(relations)) {
    const table = textField(relation, "from_table");
    const column = textField(relation, "from_column");
    if (table !== undefined && column !== undefined && column.trim() !== "") {
      keys.add(columnKey(table, column));
    }
  }
  return keys;
}
