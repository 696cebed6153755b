// What the designer bench loads into the page: the interface's own editor over the page's
// own registry and store, with a way to open a schema and mount the editor as the designer
// screen does. Bare imports resolve from the interface's folder (the bench build dedupes them).
import { Provider } from "jotai";
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { ExecutorRegistryProvider } from "../../frontend/core/registry/index.ts";
import { showOpenSchema } from "../../frontend/features/schemas/state/designerCells.ts";
import { SchemaEditor } from "../../frontend/features/schemas/ui/editor/SchemaEditor.tsx";
import { createExecutorRegistry, pageCollaborators } from "../../frontend/src/executorRegistry.ts";
import "../../frontend/src/index.css";

export function openEditor(container, schema) {
  const shared = pageCollaborators();
  const registry = createExecutorRegistry(shared);
  showOpenSchema(shared.store, { id: 1, readOnly: false, syncState: "local", ...schema });
  createRoot(container).render(
    createElement(
      Provider,
      { store: shared.store },
      createElement(
        ExecutorRegistryProvider,
        { registry },
        createElement(SchemaEditor, { onBack: () => undefined }),
      ),
    ),
  );
}
