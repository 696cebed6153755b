import { useAtomValue } from "jotai";
import { useMemo, useState } from "react";
import { canvasEdgesAtom, canvasNodesAtom, formulaCatalogAtom } from "../state/designerAtoms";
import type { FormulaIssue, TableNode } from "../domain/schemaModel";
import { useSchemaExecutors } from "./useSchemaExecutors";

const sameContent = (a: readonly TableNode[], b: readonly TableNode[]) =>
  a === b ||
  (a.length === b.length && a.every((node, i) => node.id === b[i]?.id && node.data === b[i].data));

/**
 * The last node list whose tables read differently. Dragging, resizing and selecting give
 * new node objects with the same `data`, which the formula checks do not look past.
 */
function useSteadyTables(nodes: readonly TableNode[]): readonly TableNode[] {
  const [steady, setSteady] = useState(nodes);
  if (!sameContent(steady, nodes)) {
    setSteady(nodes);
    return nodes;
  }
  return steady;
}

/**
 * The formula problems of the canvas, checked again whenever the tables' names or columns,
 * the relations or the function catalogue change (a catalogue arriving turns unverified
 * names into checked ones), but not when boxes only move: a drag reports a new node list on
 * every pointer move, and checking a large schema that often would cost frames for
 * nothing. The table boxes and the Excel dialog share this one list.
 */
export function useFormulaIssues(): readonly FormulaIssue[] {
  const { validateSchemaFormulasExecutor } = useSchemaExecutors();
  const nodes = useSteadyTables(useAtomValue(canvasNodesAtom));
  const edges = useAtomValue(canvasEdgesAtom);
  const catalog = useAtomValue(formulaCatalogAtom);
  return useMemo(() => {
    // The catalogue is read by the executor itself; it only has to trigger a new check.
    void catalog;
    return validateSchemaFormulasExecutor.executeForCanvas(nodes, edges);
  }, [validateSchemaFormulasExecutor, nodes, edges, catalog]);
}

const key = (text: string) => text.trim().toLowerCase();

/** Whether an issue is about this table and column, names compared trimmed and lower-cased. */
export function issueMatches(issue: FormulaIssue, table: string, column: string): boolean {
  return key(issue.table) === key(table) && key(issue.column) === key(column);
}
