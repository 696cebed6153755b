import { Provider } from "jotai";
import { useState } from "react";
import { RouterProvider } from "react-router/dom";
import { ExecutorRegistryProvider } from "../core/registry";
import { createExecutorRegistry, pageCollaborators } from "./executorRegistry";
import { createAppRouter } from "./routes";
import { exposeToTests } from "./testHooks";

function createPage() {
  const shared = pageCollaborators();
  const registry = createExecutorRegistry(shared);
  exposeToTests(registry, shared.store);
  return { shared, registry, router: createAppRouter(registry, shared) };
}

export function App() {
  // Built once for the page: a second registry would split the tracker and the feed.
  const [{ shared, registry, router }] = useState(createPage);
  return (
    <Provider store={shared.store}>
      <ExecutorRegistryProvider registry={registry}>
        <div className="h-full w-full overflow-hidden bg-black text-zinc-300">
          <RouterProvider router={router} />
        </div>
      </ExecutorRegistryProvider>
    </Provider>
  );
}
