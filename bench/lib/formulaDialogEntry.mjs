// What the formula dialog bench loads into the page: the interface's own dialog, store cells
// and use cases, with the app's stylesheet, bundled from the sources as the interface's
// build bundles them.
import { createElement as h } from "react";
import { createRoot } from "react-dom/client";
import { Provider, createStore } from "jotai";
import "../../frontend/src/index.css";
import { ExecutorRegistryProvider } from "../../frontend/core/registry/index.ts";
import {
  canvasNodesAtom,
  formulaCatalogAtom,
  formulaEditorTargetAtom,
} from "../../frontend/features/schemas/state/designerAtoms.ts";
import { FormulaDialog } from "../../frontend/features/schemas/ui/formula/FormulaDialog.tsx";
import { ValidateFormulaExecutor } from "../../frontend/features/schemas/usecases/templates/ValidateFormulaExecutor.ts";
import { ValidateSchemaFormulasExecutor } from "../../frontend/features/schemas/usecases/ValidateSchemaFormulasExecutor.ts";

export { catalog } from "../../frontend/features/schemas/testing/formulaCatalog.ts";

/** Shows the dialog for one column of the given canvas, over a store of its own. */
export function mount(container, { nodes, catalog, target }) {
  const store = createStore();
  store.set(canvasNodesAtom, nodes);
  store.set(formulaCatalogAtom, catalog);
  const registry = {
    validateFormulaExecutor: new ValidateFormulaExecutor(store),
    validateSchemaFormulasExecutor: new ValidateSchemaFormulasExecutor(store),
  };
  createRoot(container).render(
    h(Provider, { store }, h(ExecutorRegistryProvider, { registry }, h(FormulaDialog))),
  );
  store.set(formulaEditorTargetAtom, target);
}
