import { render } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import type { ReactElement } from "react";
import { RouterProvider, createMemoryRouter, useLocation } from "react-router";

/** Shows the current path, so tests can see where a screen navigated to. */
function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname}</output>;
}

/** Renders `routes` at `path` with its own store; every other path shows where it landed. */
export function renderRoutes(
  routes: Record<string, ReactElement>,
  path: string,
  store = createStore(),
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
      <RouterProvider router={router} />
    </Provider>,
  );
  return { ...view, router, store };
}
