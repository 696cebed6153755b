import { useAtomValue } from "jotai";
import { useMemo } from "react";
import { canvasEdgesAtom, canvasNodesAtom, formulaCatalogAtom } from "../designerAtoms";
import type { FormulaIssue } from "../domain/schemaModel";
import { useSchemaExecutors } from "./useSchemaExecutors";

/**
 * The formula problems of the canvas, checked again whenever the tables, the relations or
 * the function catalogue change (a catalogue arriving turns unverified names into checked
 * ones). The table boxes and the Excel dialog share this one list.
 */
export function useFormulaIssues(): readonly FormulaIssue[] {
  const { validateSchemaFormulasExecutor } = useSchemaExecutors();
  const nodes = useAtomValue(canvasNodesAtom);
  const edges = useAtomValue(canvasEdgesAtom);
  const catalog = useAtomValue(formulaCatalogAtom);
  return useMemo(() => {
    void catalog;
    return validateSchemaFormulasExecutor.executeForCanvas(nodes, edges);
  }, [validateSchemaFormulasExecutor, nodes, edges, catalog]);
}

const key = (text: string) => text.trim().toLowerCase();

/** Whether an issue is about this table and column, names compared trimmed and lower-cased. */
export function issueMatches(issue: FormulaIssue, table: string, column: string): boolean {
  return key(issue.table) === key(table) && key(issue.column) === key(column);
}
