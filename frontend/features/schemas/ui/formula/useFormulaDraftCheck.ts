import { useAtomValue } from "jotai";
import { useMemo } from "react";
import { canvasEdgesAtom, canvasNodesAtom, formulaCatalogAtom } from "../../state/designerAtoms";
import { setFormula } from "../../domain/canvasOperations";
import { canvasToDefinition } from "../../domain/canvasToDefinition";
import { cycleMessage } from "../../domain/formulaCycles";
import { cycleThrough, type DraftCheck } from "../../domain/formulaDraft";
import { SchemaFormulaRules } from "../../domain/SchemaFormulaRules";
import { issueMatches } from "../useFormulaIssues";
import { useSchemaExecutors } from "../useSchemaExecutors";

const rules = new SchemaFormulaRules();

// Tables are told apart as formula problems are matched to them: trimmed and lower-cased.
const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/**
 * The live check of a column's draft formula: first on its own, against the table's
 * columns, then as if it were saved in a copy of the canvas, since a formula that is fine
 * alone can still break a rule of the whole schema (a key, a relation column, a cycle).
 * Runs again when the text, the canvas or the catalogue changes.
 */
export function useFormulaDraftCheck(text: string, nodeId: string, fieldName: string): DraftCheck {
  const { validateFormulaExecutor, validateSchemaFormulasExecutor } = useSchemaExecutors();
  const nodes = useAtomValue(canvasNodesAtom);
  const edges = useAtomValue(canvasEdgesAtom);
  const catalog = useAtomValue(formulaCatalogAtom);

  return useMemo((): DraftCheck => {
    const node = nodes.find((candidate) => candidate.id === nodeId);
    if (text.trim() === "" || node === undefined) {
      return { state: "empty" };
    }
    const columns = node.data.rows.map((row) => ({ name: row.fieldName, type: row.type }));
    const result = validateFormulaExecutor.execute(text, columns, fieldName);
    if (!result.isValid) {
      return { state: "invalid", message: result.error };
    }
    const table = node.data.headerTable;
    // The draft as if saved. Only its own table's rules can say anything about this column
    // (a formula reaches only its table's columns), so the other tables are left out of the
    // check run on every key; the relations stay whole, as they mark relation columns.
    const saved = canvasToDefinition(
      setFormula(nodes, nodeId, fieldName, result.normalized),
      edges,
    );
    const own = { ...saved, tables: saved.tables.filter((item) => sameName(item.name, table)) };
    const issue = validateSchemaFormulasExecutor
      .execute(own)
      .find((candidate) => issueMatches(candidate, table, fieldName));
    if (issue !== undefined) {
      return { state: "invalid", message: issue.message };
    }
    // A cycle is reported on its first column only; this column may be further along it.
    const cycle = cycleThrough(rules.cycles(own, catalog), table, fieldName);
    if (cycle !== undefined) {
      return { state: "invalid", message: cycleMessage(cycle.columns) };
    }
    return { state: "valid", normalized: result.normalized, unverified: result.unverified };
  }, [
    validateFormulaExecutor,
    validateSchemaFormulasExecutor,
    nodes,
    edges,
    catalog,
    text,
    nodeId,
    fieldName,
  ]);
}
