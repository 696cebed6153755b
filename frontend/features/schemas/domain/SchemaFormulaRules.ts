import { cycleMessage, findCycle } from "./formulaCycles";
import { FormulaValidator } from "./FormulaValidator";
import { columnKey, primaryKeyIndex, relationColumnKeys } from "./schemaKeys";
import type {
  FormulaColumn,
  FormulaFunction,
  FormulaIssue,
  UncheckedDefinition,
} from "./schemaModel";
import { fieldOf, listOf, textField } from "./unchecked";

interface ReadColumn extends FormulaColumn {
  formula: string;
}

/** A table's formula cycle: its lower-cased column names, ending where it started. */
export interface TableCycle {
  table: string;
  columns: string[];
}

interface TableCheck {
  table: string;
  issues: FormulaIssue[];
  cycle: string[] | null;
}

/**
 * The rules over all formulas of a schema: a key numbers itself and a relation column is
 * picked from a list, so neither may be computed; every other formula must pass the
 * one-formula check; and a table's formulas must not depend on each other in a circle.
 * One issue per column at most, then at most one cycle per table, in table order.
 *
 * Definitions may come raw from the assistant: a table without a name or a columns list,
 * or a column without a name, is left out here (the structural check reports it).
 */
export class SchemaFormulaRules {
  constructor(private readonly formulas: FormulaValidator = new FormulaValidator()) {}

  validate(
    definition: UncheckedDefinition | null | undefined,
    catalog: readonly FormulaFunction[] | null,
  ): FormulaIssue[] {
    return this.checkTables(definition, catalog).flatMap(({ table, issues, cycle }) =>
      cycle === null
        ? issues
        : [...issues, { table, column: cycle[0] as string, message: cycleMessage(cycle) }],
    );
  }

  /**
   * The cycle each table reports (lower-cased names ending where they started), for a
   * caller that must know every column a cycle passes through: the reported problem names
   * only the first one.
   */
  cycles(
    definition: UncheckedDefinition | null | undefined,
    catalog: readonly FormulaFunction[] | null,
  ): TableCycle[] {
    return this.checkTables(definition, catalog).flatMap(({ table, cycle }) =>
      cycle === null ? [] : [{ table, columns: cycle }],
    );
  }

  private checkTables(
    definition: UncheckedDefinition | null | undefined,
    catalog: readonly FormulaFunction[] | null,
  ): TableCheck[] {
    const relationColumns = relationColumnKeys(definition?.relations);
    const checks: TableCheck[] = [];
    for (const table of listOf(definition?.tables)) {
      const name = textField(table, "name")?.trim() ?? "";
      const columns = fieldOf(table, "columns");
      if (name !== "" && Array.isArray(columns)) {
        checks.push(this.checkTable(name, readColumns(columns), relationColumns, catalog));
      }
    }
    return checks;
  }

  private checkTable(
    table: string,
    columns: ReadColumn[],
    relationColumns: ReadonlySet<string>,
    catalog: readonly FormulaFunction[] | null,
  ): TableCheck {
    const issues: FormulaIssue[] = [];
    const keyIndex = primaryKeyIndex(table, columns);
    const list = columns.map(({ name, type }) => ({ name, type }));
    const dependsOn = new Map<string, string[]>();
    columns.forEach((column, index) => {
      if (column.formula === "") {
        return;
      }
      const issue = (message: string) => issues.push({ table, column: column.name, message });
      if (index === keyIndex) {
        issue("la clave primaria se numera sola, no puede tener fórmula");
      } else if (relationColumns.has(columnKey(table, column.name))) {
        issue("una columna de relación se elige de una lista, no puede tener fórmula");
      } else {
        const result = this.formulas.validate(column.formula, list, column.name, catalog);
        if (result.isValid) {
          dependsOn.set(
            column.name.toLowerCase(),
            result.refs.map((ref) => ref.toLowerCase()),
          );
        } else {
          issue(result.error);
        }
      }
    });
    return { table, issues, cycle: findCycle(dependsOn) };
  }
}

/** Named columns with trimmed name and formula; a missing type reads as text. */
function readColumns(columns: unknown[]): ReadColumn[] {
  return columns.flatMap((column) => {
    const name = textField(column, "name")?.trim() ?? "";
    if (name === "") {
      return [];
    }
    const type = textField(column, "type") ?? "";
    const formula = textField(column, "formula")?.trim() ?? "";
    return [{ name, type, formula }];
  });
}
