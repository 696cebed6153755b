import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { createStore } from "jotai";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { LocalSessionStore, sessionAtom, signIn, userAtom } from "../../../core/session";
import { sampleSession, tokenFor } from "../../../core/testing/sessionFixtures";
import type { StoredSession } from "../../../core/session";
import type { TenantUser } from "../api/SuperadminUsersRepository";
import { createTenantUsersActions } from "../usecases/tenantUsersActions";
import { renderRoutes } from "../../../core/testing/renderRoutes";
import { AccountPage } from "./AccountPage";

const ROWS: TenantUser[] = [
  { userId: "1", userName: "@ana", role: "ADMIN", permissions: ["MANAGE"] },
  { userId: "2", userName: "@luis", role: "USER", permissions: ["READ", "UPDATE"] },
];

function setup(stored: StoredSession, rows: TenantUser[] = ROWS) {
  const store = createStore();
  new LocalSessionStore().saveSession(stored);
  signIn(stored, store);
  let users = [...rows];
  const repository = {
    listUsers: vi.fn(async () => [...users]),
    createUser: vi.fn(
      async (request: { userName: string; role: string; permissions: string[] }) => {
        users = [
          ...users,
          {
            userId: "3",
            userName: request.userName,
            role: request.role,
            permissions: request.permissions,
          },
        ];
        return "Gen-3rated-pw";
      },
    ),
    updateUser: vi.fn(async (request: { userId: string; role: string; permissions: string[] }) => {
      users = users.map((u) => (u.userId === request.userId ? { ...u, ...request } : u));
    }),
  };
  const actions = createTenantUsersActions(repository, store);
  const view = renderRoutes({ "/account": <AccountPage /> }, "/account", store, {
    tenantUsersActions: actions,
  });
  return { ...view, repository, store };
}

function valueOf(label: string) {
  const term = screen.getByText(label, { selector: "dt" });
  return term.nextElementSibling?.textContent;
}

async function choose(dialog: HTMLElement, label: string, option: string) {
  fireEvent.click(within(dialog).getByRole("button", { name: label }));
  fireEvent.click(await screen.findByRole("option", { name: option }));
}

beforeEach(() => {
  localStorage.clear();
});

describe("AccountPage", () => {
  it("shows the profile from the session and the tenant from the token", async () => {
    const stored = sampleSession({ permissions: ["READ", "MANAGE"] });
    stored.session.accessToken = tokenFor({ TenantID: "acme/1" });
    const { repository } = setup(stored);
    expect(valueOf("Usuario")).toBe("@ana");
    expect(valueOf("ID de usuario")).toBe("u-1");
    expect(valueOf("Rol")).toBe("@admin");
    expect(valueOf("Tenant ID")).toBe("acme/1");
    expect(valueOf("Creado")).toMatch(/2024/);
    expect(valueOf("Permisos")).toBe("READ, MANAGE");
    await waitFor(() => expect(repository.listUsers).toHaveBeenCalledWith("acme/1"));
  });

  it("shows dashes and loads no users for an unreadable token and an invalid date", () => {
    const stored = sampleSession({ createdAt: new Date("not a date") });
    stored.session.accessToken = "not-a-token";
    const { repository } = setup(stored);
    expect(valueOf("Tenant ID")).toBe("—");
    expect(valueOf("Creado")).toBe("—");
    expect(screen.queryByText("Permisos", { selector: "dt" })).toBeNull();
    expect(repository.listUsers).not.toHaveBeenCalled();
  });

  it("gives a user neither the actions column nor the create button", async () => {
    setup(sampleSession({ role: "@user", username: "@luis" }));
    expect(await screen.findByText("READ, UPDATE")).toBeTruthy();
    const headers = screen.getAllByRole("columnheader").map((h) => h.textContent);
    expect(headers).toEqual(["Usuario", "Rol", "Permisos"]);
    expect(screen.queryByRole("button", { name: /Crear usuario/ })).toBeNull();
    expect(screen.queryByRole("button", { name: /Editar/ })).toBeNull();
  });

  it("lets an administrator create a user, see its password, and edit its role", async () => {
    const { repository, store } = setup(sampleSession());
    expect(screen.getAllByRole("columnheader").map((h) => h.textContent)).toContain("Acciones");
    await screen.findByText("@luis");

    fireEvent.click(screen.getByRole("button", { name: /Crear usuario/ }));
    const create = await screen.findByRole("dialog", { name: "Crear usuario" });
    fireEvent.change(within(create).getByPlaceholderText("Usuario"), { target: { value: "@eva" } });
    await choose(create, "Rol", "ADMIN");
    await choose(create, "Permisos", "READ");
    await choose(create, "Permisos", "READ");
    await choose(create, "Permisos", "DELETE");
    fireEvent.click(within(create).getByRole("button", { name: "Quitar DELETE" }));
    fireEvent.click(within(create).getByRole("button", { name: "Crear" }));

    const password = await screen.findByRole("dialog", { name: "Contraseña generada" });
    expect(within(password).getByText("Gen-3rated-pw")).toBeTruthy();
    expect(repository.createUser).toHaveBeenCalledWith({
      tenantId: "tenant-1",
      userName: "@eva",
      role: "ADMIN",
      permissions: ["READ"],
    });
    expect(await screen.findByText("@eva")).toBeTruthy();
    fireEvent.click(within(password).getByRole("button", { name: "Cerrar" }));
    await waitFor(() =>
      expect(screen.queryByRole("dialog", { name: "Contraseña generada" })).toBeNull(),
    );

    // The create form starts over.
    fireEvent.click(screen.getByRole("button", { name: /Crear usuario/ }));
    const again = await screen.findByRole("dialog", { name: "Crear usuario" });
    expect((within(again).getByPlaceholderText("Usuario") as HTMLInputElement).value).toBe("");
    expect(within(again).queryByRole("button", { name: /^Quitar/ })).toBeNull();
    expect(within(again).getByRole("button", { name: "Rol" }).textContent).toBe("USER");
    expect(within(again).getByRole("button", { name: "Permisos" }).textContent).toBe(
      "Seleccionar permiso",
    );
    fireEvent.click(within(again).getByRole("button", { name: "Cancelar" }));

    fireEvent.click(screen.getByRole("button", { name: "Editar @luis" }));
    const edit = await screen.findByRole("dialog", { name: "Editar usuario" });
    expect(within(edit).getByRole("button", { name: "Rol" }).textContent).toBe("USER");
    await choose(edit, "Rol", "ADMIN");
    fireEvent.click(within(edit).getByRole("button", { name: "Quitar UPDATE" }));
    fireEvent.click(within(edit).getByRole("button", { name: "Guardar" }));
    await waitFor(() =>
      expect(repository.updateUser).toHaveBeenCalledWith({
        userId: "2",
        role: "ADMIN",
        permissions: ["READ"],
      }),
    );
    await waitFor(() =>
      expect(screen.queryByRole("dialog", { name: "Editar usuario" })).toBeNull(),
    );
    expect(repository.listUsers).toHaveBeenCalledTimes(3);
    expect(store.get(userAtom)?.username).toBe("@ana");
  });

  it("keeps the dialog open and logs when creating fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { repository } = setup(sampleSession());
    repository.createUser.mockRejectedValueOnce(new Error("409"));
    fireEvent.click(screen.getByRole("button", { name: /Crear usuario/ }));
    const create = await screen.findByRole("dialog", { name: "Crear usuario" });
    fireEvent.change(within(create).getByPlaceholderText("Usuario"), { target: { value: "@ana" } });
    fireEvent.click(within(create).getByRole("button", { name: "Crear" }));
    await waitFor(() =>
      expect(error).toHaveBeenCalledWith(expect.stringContaining("[account]"), expect.any(Error)),
    );
    expect(screen.getByRole("dialog", { name: "Crear usuario" })).toBeTruthy();
    expect((within(create).getByPlaceholderText("Usuario") as HTMLInputElement).value).toBe("@ana");
  });

  it("signs out locally and returns to the start", async () => {
    localStorage.setItem("sarnova.excelTemplate.lastDirectory", "/home/ana");
    const { store, router, repository } = setup(sampleSession());
    await waitFor(() => expect(repository.listUsers).toHaveBeenCalled());
    fireEvent.click(screen.getByRole("button", { name: "Cerrar sesión" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/"));
    expect(router.state.historyAction).toBe("REPLACE");
    expect(store.get(sessionAtom)).toBeNull();
    expect(store.get(userAtom)).toBeNull();
    expect(Object.keys(localStorage)).toEqual(["sarnova.excelTemplate.lastDirectory"]);
  });
});
