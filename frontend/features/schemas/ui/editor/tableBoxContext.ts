import { createContext } from "react";
import type { FormulaIssue } from "../../domain/schemaModel";

/**
 * What every table box needs from the canvas as a whole. The issues are checked once for the
 * canvas (not once per box) and handed down; the value only changes when they or the
 * schema's frozen state do, so dragging one box redraws no other.
 */
export interface TableBoxSettings {
  readOnly: boolean;
  issues: readonly FormulaIssue[];
}

export const TableBoxContext = createContext<TableBoxSettings>({ readOnly: true, issues: [] });
