import { columnKey } from "../domain/schemaKeys";
import type { SchemaDefinition, SchemaIssue, UncheckedDefinition } from "../domain/schemaModel";
import type { SchemaValidator } from "../domain/SchemaValidator";
import { fieldOf, listOf, textField } from "../domain/unchecked";
import type { ValidateSchemaFormulasExecutor } from "./ValidateSchemaFormulasExecutor";

/** What the proposal check found, and the proposal with its failing formulas removed. */
export interface ProposalCheckResult {
  /** The structure is sound; removed formulas do not change it. */
  isValid: boolean;
  errors: SchemaIssue[];
  /** One per removed formula. */
  warnings: SchemaIssue[];
  schema: SchemaDefinition;
}

// A removal can uncover a further cycle in the same table (one is reported per table per
// run), so the rules run again; five passes bound the work on a pathological proposal.
const MAX_PASSES = 5;

/** The tables with the formula of every column in `keys` removed; the rest as received. */
function stripped(tables: unknown[], keys: ReadonlySet<string>): unknown[] {
  return tables.map((table) => {
    const name = textField(table, "name");
    const columns = fieldOf(table, "columns");
    if (name === undefined || !Array.isArray(columns)) {
      return table;
    }
    const kept = columns.map((column: unknown) => {
      const columnName = textField(column, "name");
      if (
        columnName === undefined ||
        fieldOf(column, "formula") === undefined ||
        !keys.has(columnKey(name, columnName))
      ) {
        return column;
      }
      return { name: columnName, type: fieldOf(column, "type") };
    });
    return { ...(table as object), columns: kept };
  });
}

/**
 * Checks a schema proposed by the assistant: the structural check, then the formula rules,
 * removing each formula they reject (and running again) so the proposal can be shown and
 * accepted with what is sound. Malformed tables and columns are reported by the structural
 * check and left out of the formula passes, so nothing here throws.
 */
export class ValidateSchemaProposalExecutor {
  constructor(
    private readonly structure: Pick<SchemaValidator, "validate">,
    private readonly formulas: Pick<ValidateSchemaFormulasExecutor, "execute">,
  ) {}

  execute(definition: UncheckedDefinition): ProposalCheckResult {
    const { isValid, errors } = this.structure.validate(definition);
    let tables = listOf(definition.tables);
    if (tables.length === 0) {
      return { isValid, errors, warnings: [], schema: definition as SchemaDefinition };
    }
    const relations = listOf(definition.relations);
    const warnings: SchemaIssue[] = [];
    for (let pass = 0; pass < MAX_PASSES; pass += 1) {
      const issues = this.formulas.execute({ tables, relations });
      if (issues.length === 0) {
        break;
      }
      const keys = new Set<string>();
      for (const issue of issues) {
        warnings.push({
          field: `formula.${issue.table}.${issue.column}`,
          message: `${issue.table}.${issue.column}: ${issue.message}`,
        });
        keys.add(columnKey(issue.table, issue.column));
      }
      tables = stripped(tables, keys);
    }
    const schema = { ...definition, tables } as SchemaDefinition;
    return { isValid, errors, warnings, schema };
  }
}
