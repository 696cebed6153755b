import { primaryKeyIndex } from "./schemaKeys";
import type { FormulaIssue, SchemaDefinition, TableNode } from "./schemaModel";

/** The dialog's description around its highlighted words, with the canvas's counts in it. */
export interface ExcelSentence {
  before: string;
  highlighted: string;
  after: string;
}

/** What the template of a definition will hold beyond its sheets and headers. */
export interface TemplateContents {
  /** Columns whose values are picked from a list of the related sheet's keys. */
  dropDowns: number;
  /** Columns that compute themselves from a formula. */
  formulas: number;
}

/**
 * Counted as the template writer builds the workbook: a relation gives a drop-down when
 * both its tables and both its columns exist (one per column, however many relations name
 * it); a formula is written unless its column is the table's self-numbering key or holds
 * a relation. Tables are found by name, trimmed and in any case, the first of a name.
 */
export function templateContents(definition: SchemaDefinition): TemplateContents {
  const key = (text: string) => text.trim().toLowerCase();
  const tableIndex = (name: string) =>
    definition.tables.findIndex((table) => key(table.name) === key(name));
  const columnIndex = (table: number, name: string) =>
    definition.tables[table]?.columns.findIndex((column) => key(column.name) === key(name)) ?? -1;
  const lists = new Set<string>();
  for (const relation of definition.relations) {
    const from = tableIndex(relation.from_table);
    const to = tableIndex(relation.to_table);
    if (from < 0 || to < 0) {
      continue;
    }
    const fromColumn = columnIndex(from, relation.from_column);
    if (fromColumn >= 0 && columnIndex(to, relation.to_column) >= 0) {
      lists.add(`${from}.${fromColumn}`);
    }
  }
  let formulas = 0;
  definition.tables.forEach((table, t) => {
    const keyColumn = primaryKeyIndex(table.name, table.columns);
    table.columns.forEach((column, c) => {
      if ((column.formula ?? "").trim() !== "" && c !== keyColumn && !lists.has(`${t}.${c}`)) {
        formulas += 1;
      }
    });
  });
  return { dropDowns: lists.size, formulas };
}

/** "a, b y c"; one part alone as it is. */
function listed(parts: readonly string[]): string {
  return parts.length <= 1
    ? parts.join("")
    : `${parts.slice(0, -1).join(", ")} y ${parts.at(-1) ?? ""}`;
}

/** The dialog's description, naming only what the template will really hold. */
export function excelSentence({ dropDowns, formulas }: TemplateContents): ExcelSentence {
  const parts = ["encabezados", "validaciones por tipo"];
  if (dropDowns === 1) {
    parts.push("una lista desplegable para la relacion");
  } else if (dropDowns > 1) {
    parts.push(`listas desplegables para las ${dropDowns} relaciones`);
  }
  if (formulas > 0) {
    parts.push(`${formulas} ${formulas === 1 ? "formula" : "formulas"}`);
  }
  return {
    before: "Se creara un Excel con ",
    highlighted: "una hoja por tabla",
    after: `, ${listed(parts)}. Al terminar se descargara solo en la carpeta que elijas.`,
  };
}

/** The tables that become sheets: those with a name. */
export function sheetNames(nodes: readonly TableNode[]): string[] {
  return nodes.map((node) => node.data.headerTable).filter((name) => name.trim() !== "");
}

export interface GenerateConditions {
  hostAvailable: boolean;
  schemaOpen: boolean;
  sheets: number;
  folder: string;
  formulaIssues: number;
}

/** A template can only be written by the desktop host, for named tables and sound formulas. */
export function canGenerateExcel(conditions: GenerateConditions): boolean {
  return (
    conditions.hostAvailable &&
    conditions.schemaOpen &&
    conditions.sheets > 0 &&
    conditions.folder.trim() !== "" &&
    conditions.formulaIssues === 0
  );
}

/**
 * The column a formula problem is about, as the formula dialog names it. The table is found
 * by name, trimmed and lower-cased; the column ignoring case too, because a circle of
 * formulas is reported with lower-cased names while the dialog wants the exact one.
 */
export function formulaIssueTarget(
  nodes: readonly TableNode[],
  issue: FormulaIssue,
): { nodeId: string; fieldName: string } | null {
  const key = (text: string) => text.trim().toLowerCase();
  const node = nodes.find((candidate) => key(candidate.data.headerTable) === key(issue.table));
  if (node === undefined) {
    return null;
  }
  const row = node.data.rows.find((candidate) => key(candidate.fieldName) === key(issue.column));
  return { nodeId: node.id, fieldName: row?.fieldName ?? issue.column };
}
