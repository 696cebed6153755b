import type { AppStore } from "../../../core/state";
import { formulaCatalogAtom } from "../state/designerAtoms";
import { canvasToDefinition } from "../domain/canvasToDefinition";
import { SchemaFormulaRules } from "../domain/SchemaFormulaRules";
import type {
  FormulaIssue,
  RelationEdge,
  TableNode,
  UncheckedDefinition,
} from "../domain/schemaModel";

/**
 * The schema's formula rules with the function catalogue loaded at the moment of the call
 * (none before it is loaded: function names then pass unverified).
 */
export class ValidateSchemaFormulasExecutor {
  constructor(
    private readonly store: AppStore,
    private readonly rules: Pick<SchemaFormulaRules, "validate"> = new SchemaFormulaRules(),
  ) {}

  execute(definition: UncheckedDefinition): FormulaIssue[] {
    return this.rules.validate(definition, this.store.get(formulaCatalogAtom));
  }

  executeForCanvas(nodes: readonly TableNode[], edges: readonly RelationEdge[]): FormulaIssue[] {
    return this.execute(canvasToDefinition(nodes, edges));
  }
}
