import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { createStore } from "jotai";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { UnexpectedError } from "../../../core/errors";
import { notices } from "../../../core/notices";
import { deferred } from "../../../core/testing/deferred";
import { renderRoutes } from "../../../core/testing/renderRoutes";
import type { DashboardInstance } from "../domain/dashboardModel";
import { dashboardInstancesAtom } from "../state/dashboardAtoms";
import type { DashboardService } from "../usecases/dashboardUseCases";
import { fakeDashboards, instance, suggestion } from "../testing/dashboardsKit";
import { DashboardsPage } from "./DashboardsPage";
import { DashboardsSection } from "./DashboardsSection";

beforeEach(() => {
  vi.spyOn(notices, "success").mockImplementation(() => undefined);
  vi.spyOn(notices, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

function openList(overrides: Partial<DashboardService> = {}, store = createStore()) {
  const fake = fakeDashboards(overrides);
  const view = renderRoutes(
    { "/dashboards": <DashboardsPage /> },
    "/dashboards",
    store,
    fake.registry,
  );
  return { ...fake, ...view };
}

const section = (name: string) => screen.getByRole("region", { name });
const dialog = () => screen.queryByRole("dialog");

describe("DashboardsPage", () => {
  it("shows the suggestions with their readiness; an unavailable template cannot be used", async () => {
    openList({
      getSuggestions: async () => [
        suggestion("listo", { matchedEntity: "ventas" }),
        suggestion("parcial", { status: "PARTIAL", missing: ["fecha", "monto"] }),
        suggestion("no", { status: "UNAVAILABLE" }),
      ],
    });
    const cards = await within(section("Plantillas sugeridas")).findAllByRole("article");
    const use = cards.map((card) => within(card).getByRole("button", { name: "Usar plantilla" }));
    expect(cards.map((card) => card.querySelector("[data-status]")?.textContent)).toEqual([
      "Listo",
      "Parcial",
      "No disponible",
    ]);
    expect(use.map((button) => (button as HTMLButtonElement).disabled)).toEqual([
      false,
      false,
      true,
    ]);
    expect(within(cards[0]!).getByText("ventas").parentElement?.textContent).toBe(
      "Entidad: ventas",
    );
    expect(within(cards[1]!).getByText("Falta: fecha, monto")).toBeTruthy();
  });

  it("creates from a template: a name of spaces is sent empty, then the new dashboard opens", async () => {
    const { service } = openList({ getSuggestions: async () => [suggestion("ventas")] });
    fireEvent.click(await screen.findByRole("button", { name: "Usar plantilla" }));
    const field = screen.getByLabelText("Nombre del tablero") as HTMLInputElement;
    expect(field.value).toBe("Plantilla ventas");
    expect(field.placeholder).toBe("Plantilla ventas");
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.click(within(dialog()!).getByRole("button", { name: "Crear tablero" }));
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/dashboards/nuevo"));
    expect(service.createInstance).toHaveBeenCalledWith({ templateSlug: "ventas" });
  });

  it("keeps the dialog open with the library's message for a name too long, sending nothing", async () => {
    const { service } = openList({ getSuggestions: async () => [suggestion("ventas")] });
    fireEvent.click(await screen.findByRole("button", { name: "Usar plantilla" }));
    fireEvent.change(screen.getByLabelText("Nombre del tablero"), {
      target: { value: "x".repeat(121) },
    });
    fireEvent.click(within(dialog()!).getByRole("button", { name: "Crear tablero" }));
    expect(screen.getByText("Too big: expected string to have <=120 characters")).toBeTruthy();
    expect(service.createInstance).not.toHaveBeenCalled();

    // Cancelling and choosing again starts over from the template's name, without the error.
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    await waitFor(() => expect(dialog()).toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Usar plantilla" }));
    await waitFor(() =>
      expect((screen.getByLabelText("Nombre del tablero") as HTMLInputElement).value).toBe(
        "Plantilla ventas",
      ),
    );
    expect(screen.queryByText(/Too big/)).toBeNull();
  });

  it("stays on the list when the creation fails", async () => {
    openList({
      getSuggestions: async () => [suggestion("ventas")],
      createInstance: async () => Promise.reject(new UnexpectedError()),
    });
    fireEvent.click(await screen.findByRole("button", { name: "Usar plantilla" }));
    fireEvent.click(within(dialog()!).getByRole("button", { name: "Crear tablero" }));
    await waitFor(() =>
      expect(notices.error).toHaveBeenCalledWith({
        title: "Ocurrió un error",
        description: "No se pudo crear el tablero",
      }),
    );
    expect(screen.queryByTestId("where")).toBeNull();
  });

  it("lists the user's dashboards, opens one and deletes another at once", async () => {
    const { service } = openList({
      listInstances: async () => [instance("d-1", { name: "Ventas 2026" }), instance("d-2")],
    });
    const rows = await within(section("Mis tableros")).findAllByRole("article");
    expect(rows[0]!.textContent).toContain("ventas · 2 gráfico(s) · 5/3/2026");
    fireEvent.click(within(rows[1]!).getByRole("button", { name: "Eliminar tablero" }));
    await waitFor(() =>
      expect(within(section("Mis tableros")).getAllByRole("article")).toHaveLength(1),
    );
    expect(service.deleteInstance).toHaveBeenCalledWith("d-2");
    fireEvent.click(screen.getByRole("button", { name: "Ver tablero" }));
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/dashboards/d-1"));
  });

  it("shows the empty lists' skeletons, then their failure with a retry", async () => {
    let fail = true;
    const { service } = openList({
      getSuggestions: async () => (fail ? Promise.reject(new UnexpectedError()) : []),
      listInstances: async () => (fail ? Promise.reject(new UnexpectedError()) : []),
    });
    expect(section("Plantillas sugeridas").getAttribute("aria-busy")).toBe("true");
    expect(within(section("Plantillas sugeridas")).getAllByTestId("load-placeholder")).toHaveLength(
      4,
    );
    expect(within(section("Mis tableros")).getAllByTestId("load-placeholder")).toHaveLength(2);
    await screen.findByText("No se pudieron cargar las plantillas sugeridas.");
    await screen.findByText("No se pudieron cargar tus tableros.");
    expect(section("Mis tableros").getAttribute("aria-busy")).toBe("false");

    fail = false;
    fireEvent.click(within(section("Mis tableros")).getByRole("button", { name: "Reintentar" }));
    await screen.findByText(
      "Todavía no has creado ningún tablero. Elige una plantilla para empezar.",
    );
    expect(service.listInstances).toHaveBeenCalledTimes(2);
    expect(service.getSuggestions).toHaveBeenCalledOnce();
  });

  it("keeps the last list on screen while it reloads, and offers a retry when that fails", async () => {
    const store = createStore();
    store.set(dashboardInstancesAtom, [instance("d-1")]);
    const first = deferred<DashboardInstance[]>();
    let reads = 0;
    const { service } = openList(
      {
        listInstances: () =>
          ++reads === 1 ? first.promise : Promise.reject(new UnexpectedError()),
      },
      store,
    );
    const mine = section("Mis tableros");
    expect(within(mine).getByText("Actualizando…")).toBeTruthy();
    expect(within(mine).getAllByRole("article")).toHaveLength(1);
    first.reject(new UnexpectedError());
    const retry = await within(mine).findByRole("button", {
      name: "No se pudo actualizar · Reintentar",
    });
    expect(within(mine).queryByText("Actualizando…")).toBeNull();
    expect(within(mine).getAllByRole("article")).toHaveLength(1);
    fireEvent.click(retry);
    await waitFor(() => expect(service.listInstances).toHaveBeenCalledTimes(2));
  });
});

describe("DashboardsSection", () => {
  it("shows the way back to the templates only while a dashboard is open", async () => {
    const fake = fakeDashboards();
    const { router } = renderRoutes(
      { "/dashboards/*": <DashboardsSection /> },
      "/dashboards",
      undefined,
      fake.registry,
    );
    expect(screen.queryByRole("button", { name: "Volver a plantillas" })).toBeNull();
    await router.navigate("/dashboards/d-1");
    fireEvent.click(await screen.findByRole("button", { name: "Volver a plantillas" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/dashboards"));
  });
});
