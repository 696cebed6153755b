import type { AppStore } from "../../../../core/state";
import { formulaCatalogAtom } from "../../state/designerAtoms";
import { FormulaValidator } from "../../domain/FormulaValidator";
import type { FormulaCheckResult, FormulaColumn } from "../../domain/schemaModel";

/**
 * Checks one column's formula with whatever catalogue is loaded at the moment of the call:
 * before it arrives the result is marked unverified, and the screen checks again once the
 * catalogue cell changes.
 */
export class ValidateFormulaExecutor {
  constructor(
    private readonly store: AppStore,
    private readonly validator: FormulaValidator = new FormulaValidator(),
  ) {}

  execute(
    formula: string,
    columns: readonly FormulaColumn[],
    columnName: string,
  ): FormulaCheckResult {
    return this.validator.validate(
      formula,
      columns,
      columnName,
      this.store.get(formulaCatalogAtom),
    );
  }
}
