import { render, screen } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import { RouterProvider, createMemoryRouter } from "react-router";
import { describe, expect, it } from "vitest";
import { signIn } from "../../../../core/session";
import { sampleSession } from "../../../../core/testing/sessionFixtures";
import { RoleGuard } from "./RoleGuard";

function renderGuard(restore: (store: ReturnType<typeof createStore>) => Promise<void>) {
  const store = createStore();
  const router = createMemoryRouter(
    [
      { path: "/", element: <p>inicio</p> },
      { path: "/unauthorized", element: <p>sin acceso</p> },
      {
        element: (
          <RoleGuard
            allowedRoles={["@user", "@admin"]}
            restore={() => restore(store)}
            effects={null}
          />
        ),
        children: [{ path: "/account", element: <p>cuenta</p> }],
      },
    ],
    { initialEntries: ["/account"] },
  );
  render(
    <Provider store={store}>
      <RouterProvider router={router} />
    </Provider>,
  );
  return router;
}

describe("RoleGuard", () => {
  it("shows the loading text while the session is being restored", () => {
    renderGuard(() => new Promise(() => {}));
    expect(screen.getByText("Cargando sesión...")).toBeTruthy();
    expect(screen.queryByText("cuenta")).toBeNull();
  });

  it.each([
    ["no user after the restore", null, "/", "inicio"],
    ["a role outside the list", "@viewer", "/unauthorized", "sin acceso"],
    ["an admitted role", "@user", "/account", "cuenta"],
  ])("with %s ends on %s", async (_label, role, path, text) => {
    const router = renderGuard(async (store) => {
      if (role !== null) signIn(sampleSession({ role }), store);
    });
    expect(await screen.findByText(text)).toBeTruthy();
    expect(router.state.location.pathname).toBe(path);
    if (path !== "/account") expect(router.state.historyAction).toBe("REPLACE");
  });
});
