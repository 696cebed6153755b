import { render } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import type { ReactElement } from "react";
import { RouterProvider, createMemoryRouter, useLocation } from "react-router";
import { ExecutorRegistryProvider } from "../registry";

/** Shows the current path, so tests can see where a screen navigated to. */
function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname}</output>;
}

/**
 * Renders `routes` at `path` with its own store and the part of the executor registry the
 * screens use; every other path shows where it landed.
 */
export function renderRoutes(
  routes: Record<string, ReactElement>,
  path: string,
  store = createStore(),
  registry: object = {},
) {
  const router = createMemoryRouter(
    [
      ...Object.entries(routes).map(([routePath, element]) => ({ path: routePath, element })),
      { path: "*", element: <Where /> },
    ],
    { initialEntries: [path] },
  );
  const view = render(
    <Provider store={store}>
      <ExecutorRegistryProvider registry={registry}>
        <RouterProvider router={router} />
      </ExecutorRegistryProvider>
    </Provider>,
  );
  return { ...view, router, store };
}
