import { isReservedTableName } from "./columnTypes";
import type { SchemaIssue, SchemaValidationResult, UncheckedDefinition } from "./schemaModel";
import { fieldOf, listOf, textField } from "./unchecked";

/**
 * The structural check of a whole definition: names present, unique and not reserved.
 * Every issue is collected; only a schema without tables stops at once. Holds no state and
 * never throws on missing names or columns, so it can read an assistant's raw proposal.
 */
export class SchemaValidator {
  validate(definition: UncheckedDefinition | null | undefined): SchemaValidationResult {
    const tables = listOf(definition?.tables);
    if (tables.length === 0) {
      return {
        isValid: false,
        errors: [{ field: "tables", message: "El esquema no tiene tablas" }],
      };
    }
    const errors: SchemaIssue[] = [];
    const seenTables = new Set<string>();
    for (const table of tables) {
      const rawName = textField(table, "name") ?? "";
      const name = rawName.trim();
      if (name === "") {
        errors.push({ field: "table.name", message: "Nombre de tabla requerido" });
        continue;
      }
      const key = name.toLowerCase();
      if (seenTables.has(key)) {
        errors.push({ field: `table.${name}`, message: `La tabla "${name}" ya existe` });
      } else {
        seenTables.add(key);
      }
      if (isReservedTableName(name)) {
        errors.push({ field: `table.${name}`, message: `"${name}" es un nombre reservado` });
      }
      const columns = fieldOf(table, "columns");
      if (Array.isArray(columns)) {
        errors.push(...columnIssues(rawName, columns));
      }
    }
    return { isValid: errors.length === 0, errors };
  }
}

/** Issues name the table as written (untrimmed), so the designer can find the box. */
function columnIssues(rawTableName: string, columns: unknown[]): SchemaIssue[] {
  const issues: SchemaIssue[] = [];
  const seen = new Set<string>();
  for (const column of columns) {
    const name = (textField(column, "name") ?? "").trim();
    if (name === "") {
      issues.push({ field: `column.${rawTableName}`, message: "Nombre de columna requerido" });
      continue;
    }
    const key = name.toLowerCase();
    if (seen.has(key)) {
      issues.push({
        field: `column.${rawTableName}.${name}`,
        message: `La columna "${name}" ya existe en "${rawTableName}"`,
      });
    } else {
      seen.add(key);
    }
  }
  return issues;
}
