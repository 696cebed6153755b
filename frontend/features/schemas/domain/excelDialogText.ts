import type { FormulaIssue, TableNode } from "./schemaModel";

/** The dialog's description around its highlighted words, with the canvas's counts in it. */
export interface ExcelSentence {
  before: string;
  highlighted: string;
  after: string;
}

const hasFormula = (formula: string | undefined) => (formula ?? "").trim() !== "";

/** Columns that carry a formula, over every table of the canvas. */
export function formulaCount(nodes: readonly TableNode[]): number {
  return nodes.reduce(
    (total, node) => total + node.data.rows.filter((row) => hasFormula(row.formula)).length,
    0,
  );
}

export function excelSentence(relations: number, formulas: number): ExcelSentence {
  const relationWords = relations > 0 ? `${relations} relaciones` : "relaciones";
  const formulaWords =
    formulas === 0
      ? "las formulas que definas"
      : `${formulas} ${formulas === 1 ? "formula" : "formulas"}`;
  return {
    before: "Se creara un Excel con ",
    highlighted: "una hoja por tabla",
    after: `, encabezados, validaciones por tipo, listas desplegables para las ${relationWords} y ${formulaWords}. Al terminar se descargara solo en la carpeta que elijas.`,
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
