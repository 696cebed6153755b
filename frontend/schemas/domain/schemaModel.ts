// The shapes shared by the schema checks and the formula language. Field names of the wire
// form are the backend's own (snake case for relation ends), so a definition can be sent and
// received without any renaming.

/** One column of a table in the wire form; `formula` only when it is not blank. */
export interface SchemaColumn {
  name: string;
  type: string;
  formula?: string;
}

export interface SchemaTable {
  name: string;
  columns: SchemaColumn[];
}

/** `from_table.from_column` refers to `to_table.to_column` (usually the target's key). */
export interface SchemaRelation {
  from_table: string;
  from_column: string;
  to_table: string;
  to_column: string;
}

/** A schema as exchanged with the backend: key order matters to the definition fingerprint. */
export interface SchemaDefinition {
  tables: SchemaTable[];
  relations: SchemaRelation[];
}

/**
 * A definition as it may arrive from outside (an assistant proposal, a cloud copy): any part
 * may be missing or of the wrong shape. The checks read it defensively and never throw; a
 * well-formed `SchemaDefinition` is one of these.
 */
export interface UncheckedDefinition {
  tables?: unknown;
  relations?: unknown;
}

/** A column of a table box on the designer's canvas. A row without formula has no key. */
export interface ColumnRow {
  fieldName: string;
  type: string;
  formula?: string;
}

/** A problem found by the structural check: where (a dotted path) and the text shown. */
export interface SchemaIssue {
  field: string;
  message: string;
}

export interface SchemaValidationResult {
  isValid: boolean;
  errors: SchemaIssue[];
}

/** One entry of the backend's catalogue of functions allowed in a formula. */
export interface FormulaFunction {
  name: string;
  aliases: string[];
  category: string;
  returns: string;
  minArgs: number;
  /** -1 when there is no upper bound. */
  maxArgs: number;
  description: string;
}

/** A column as the formula checker sees it. */
export interface FormulaColumn {
  name: string;
  type: string;
}

/**
 * The type of a formula expression: "number", "text", "bool", "any", or a catalogue
 * function's result word (such as "date"), which takes part in no type test.
 */
export type FormulaType = string;

export type FormulaCheckResult =
  | {
      isValid: true;
      normalized: string;
      refs: string[];
      /** Undefined when an IF or IFERROR lacks the argument its type comes from. */
      returns: FormulaType | undefined;
      unverified: boolean;
    }
  | { isValid: false; error: string; refs: []; unverified: boolean };

/** A formula problem of a whole schema, placed on a table and a column. */
export interface FormulaIssue {
  table: string;
  column: string;
  message: string;
}
