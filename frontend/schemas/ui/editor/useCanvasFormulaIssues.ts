import { useAtomValue } from "jotai";
import { useMemo, useState } from "react";
import { canvasEdgesAtom, canvasNodesAtom, formulaCatalogAtom } from "../../designerAtoms";
import type { FormulaIssue, TableNode } from "../../domain/schemaModel";
import { useSchemaExecutors } from "../useSchemaExecutors";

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
 * The canvas's formula issues, as the shared formula-issues hook checks them, but checked
 * again only when the tables' names or columns, the relations or the catalogue change: a
 * drag reports a new node list on every pointer move, and checking a large schema that
 * often would cost frames for nothing.
 */
export function useCanvasFormulaIssues(): readonly FormulaIssue[] {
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
