import { fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AppError, UnexpectedError } from "../../../../core/errors";
import { sessionAtom, userAtom, type StoredSession } from "../../../../core/session";
import { sampleSession } from "../../../../core/testing/sessionFixtures";
import type { Credentials } from "../../api/AuthRepository";
import { renderRoutes } from "../../../../core/testing/renderRoutes";
import { SignInForm } from "./SignInForm";
import { SignInPage } from "./SignInPage";

beforeEach(() => {
  localStorage.clear();
});

function fill(label: string, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
}

function renderForm(login: (c: Credentials) => Promise<StoredSession>) {
  const spy = vi.fn(login);
  const view = renderRoutes({ "/": <SignInForm /> }, "/", undefined, {
    authActions: { login: spy },
  });
  return { ...view, login: spy };
}

describe("SignInForm", () => {
  it.each([
    ["", "", ["El nombre de usuario es obligatorio", "La contraseña es obligatoria"]],
    ["@ana", "", ["La contraseña es obligatoria"]],
    ["   ", "clave", ["El nombre de usuario es obligatorio"]],
  ])("with user %j and password %j sends nothing and shows %j", async (user, password, shown) => {
    const { login } = renderForm(async () => sampleSession());
    fill("Nombre de usuario", user);
    fill("Contraseña", password);
    fireEvent.click(screen.getByRole("button", { name: "Enviar credenciales" }));
    for (const message of shown) {
      expect(await screen.findByText(message)).toBeTruthy();
    }
    const all = ["El nombre de usuario es obligatorio", "La contraseña es obligatoria"];
    for (const message of all.filter((m) => !shown.includes(m))) {
      expect(screen.queryByText(message)).toBeNull();
    }
    expect(login).not.toHaveBeenCalled();
  });

  it("shows the pending state, then signs in and goes to the dashboards", async () => {
    let finish: (s: StoredSession) => void = () => {};
    const { login, store } = renderForm(() => new Promise((resolve) => (finish = resolve)));
    expect(
      (screen.getByLabelText("Nombre de usuario") as HTMLInputElement).getAttribute("placeholder"),
    ).toMatch(/^@/);
    fill("Nombre de usuario", "@ana");
    fill("Contraseña", "virelant-demo");
    fireEvent.click(screen.getByRole("button", { name: "Enviar credenciales" }));

    const pending = await screen.findByRole("button", { name: "Iniciando sesión..." });
    expect((pending as HTMLButtonElement).disabled).toBe(true);
    expect(login).toHaveBeenCalledWith({ userName: "@ana", password: "virelant-demo" });

    finish(sampleSession());
    expect((await screen.findByTestId("where")).textContent).toBe("/dashboards");
    expect(store.get(userAtom)?.username).toBe("@ana");
    expect(store.get(sessionAtom)).toEqual(sampleSession().session);
  });

  it.each([
    [
      "the backend's message",
      new AppError("Unauthorized", "Usuario o contraseña incorrectos", 401),
      "Usuario o contraseña incorrectos",
    ],
    ["the fallback for an empty message", new UnexpectedError(""), "Ocurrió un error inesperado"],
    ["the fallback for a value that is not an error", "boom", "Ocurrió un error inesperado"],
  ])("shows %s above the fields and clears it on the next try", async (_label, failure, text) => {
    const { store } = renderForm(() => Promise.reject(failure));
    fill("Nombre de usuario", "@ana");
    fill("Contraseña", "mala");
    fireEvent.click(screen.getByRole("button", { name: "Enviar credenciales" }));
    expect((await screen.findByRole("alert")).textContent).toBe(text);
    expect(screen.getByRole("button", { name: "Enviar credenciales" })).toBeTruthy();
    expect(store.get(userAtom)).toBeNull();
    expect(screen.queryByTestId("where")).toBeNull();
  });
});

describe("SignInPage", () => {
  it.each([
    [
      "a stored session",
      () => localStorage.setItem("session_data", JSON.stringify(sampleSession())),
      true,
    ],
    ["an access token alone", () => localStorage.setItem("access_token", "a.b.c"), true],
    ["a refresh code alone", () => localStorage.setItem("refresh_code", "rc"), true],
    ["a refresh token alone", () => localStorage.setItem("refresh_token", "rt"), false],
    ["an empty refresh code", () => localStorage.setItem("refresh_code", ""), false],
    ["a corrupt session record", () => localStorage.setItem("session_data", "{"), false],
    ["nothing", () => {}, false],
  ])("with %s in storage redirects to the dashboards: %s", async (_label, arrange, redirects) => {
    arrange();
    const { router } = renderRoutes({ "/": <SignInPage /> }, "/");
    if (redirects) {
      await waitFor(() => expect(router.state.location.pathname).toBe("/dashboards"));
      // Replaced, so going back does not return to the sign-in page.
      expect(router.state.historyAction).toBe("REPLACE");
    } else {
      expect(screen.getByRole("heading", { name: "Inicia sesión en Virelant" })).toBeTruthy();
      expect(router.state.location.pathname).toBe("/");
    }
  });
});
