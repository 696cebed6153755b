import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppError, UnexpectedError } from "../../../core/errors";
import { notices } from "../../../core/notices";
import { deferred } from "../../../core/testing/deferred";
import { renderRoutes } from "../../../core/testing/renderRoutes";
import type { DashboardInstance } from "../domain/dashboardModel";
import type { DashboardService } from "../usecases/dashboardUseCases";
import { fakeDashboards, instance, kpi } from "../testing/dashboardsKit";
import { DashboardView } from "./DashboardView";

// Vega does not draw in jsdom; the browser suite checks the real drawing.
const drawn: unknown[] = [];
vi.mock("../../../core/charts/VegaChart", () => ({
  LIST_CHART_OPTIONS: {},
  CARD_CHART_OPTIONS: {},
  VegaChart: ({ spec }: { spec: unknown }) => {
    drawn.push(spec);
    return <div data-testid="vega-chart" />;
  },
}));

const NO_DATA =
  "No hay datos para mostrar en este tablero. Verifica que el modelo del tenant tenga datos en el período.";

let success: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  drawn.length = 0;
  success = vi.spyOn(notices, "success").mockImplementation(() => undefined);
  error = vi.spyOn(notices, "error").mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

function open(id: string, overrides: Partial<DashboardService> = {}) {
  const fake = fakeDashboards(overrides);
  const view = renderRoutes(
    { "/dashboards/:instanceId": <DashboardView /> },
    `/dashboards/${id}`,
    undefined,
    fake.registry,
  );
  return { ...fake, ...view };
}

const heading = () => screen.getByRole("heading", { level: 1 }).textContent;

describe("DashboardView", () => {
  it("lays out key figures and charts on twelve columns, leaving out charts with nothing to draw", async () => {
    const spec = { mark: "bar" };
    const { service } = open("d-1", {
      renderInstance: async () => ({
        widgets: [
          kpi("k", { title: "Ventas", value: 12345.678, format: "currency", width: 3, trend: 0 }),
          { id: "c", type: "bar", title: "Por mes", spec, width: 20, height: 2 },
          { id: "empty", type: "line", title: "Sin datos", spec: null },
        ],
      }),
    });
    expect(screen.getByRole("status").textContent).toBe("Cargando tablero...");
    await screen.findByText("$12.345,68");
    expect(heading()).toBe("Tablero d-1");
    expect(service.getInstance).toHaveBeenCalledWith("d-1");
    expect(service.renderInstance).toHaveBeenCalledWith("d-1");
    const cells = [...screen.getByTestId("dashboard-grid").children] as HTMLElement[];
    expect(cells.map((cell) => cell.dataset.widget)).toEqual(["k", "c"]);
    expect(cells[0]!.style.gridColumn).toBe("span 3 / span 3");
    expect(cells[1]!.style.gridColumn).toBe("span 12 / span 12");
    expect(cells[1]!.style.minHeight).toBe("160px");
    expect(screen.getByText("0%").closest("[data-trend]")?.getAttribute("data-trend")).toBe("flat");
    expect(screen.getByText("Por mes")).toBeTruthy();
    expect(screen.queryByText("Sin datos")).toBeNull();
    // The chart's renderer loads with the first chart drawn.
    await screen.findByTestId("vega-chart");
    expect(drawn).toEqual([spec]);
  });

  it("says there is nothing to show when every chart came without a specification", async () => {
    open("d-1", {
      renderInstance: async () => ({
        widgets: [
          { id: "a", type: "bar", title: "A", spec: null },
          { id: "b", type: "line", title: "B" },
        ],
      }),
    });
    await screen.findByText(NO_DATA);
    expect(screen.queryByTestId("dashboard-grid")).toBeNull();
  });

  it.each<[string, unknown, string]>([
    [
      "the backend's message",
      new AppError("No encontrado", "El tablero no existe", 404),
      "El tablero no existe",
    ],
    ["the fallback", new UnexpectedError("boom"), "No se pudo cargar el tablero"],
  ])("shows %s when the dashboard cannot be loaded", async (_label, failure, text) => {
    open("falta", { getInstance: async () => Promise.reject(failure) });
    await screen.findByText(NO_DATA);
    expect(heading()).toBe("Tablero");
    expect(error).toHaveBeenCalledWith({ title: "Ocurrió un error", description: text });
  });

  it("drops what arrives after the user left, failures included", async () => {
    const late = deferred<DashboardInstance>();
    const { unmount } = open("d-1", { getInstance: () => late.promise });
    unmount();
    await act(async () => late.reject(new AppError("x", "tarde", 500)));
    expect(error).not.toHaveBeenCalled();
  });

  it("keeps showing the dashboard opened last when an earlier one answers late", async () => {
    const first = deferred<DashboardInstance>();
    const { router } = open("d-1", {
      getInstance: async (id) => (id === "d-1" ? first.promise : instance(id)),
    });
    await act(() => router.navigate("/dashboards/d-2"));
    await waitFor(() => expect(heading()).toBe("Tablero d-2"));
    await act(async () => first.resolve(instance("d-1")));
    expect(heading()).toBe("Tablero d-2");
  });

  it("deletes the dashboard and goes back to the list", async () => {
    const { service } = open("d-1");
    await screen.findByText(NO_DATA);
    fireEvent.click(screen.getByRole("button", { name: "Eliminar tablero" }));
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/dashboards"));
    expect(service.deleteInstance).toHaveBeenCalledWith("d-1");
    expect(success).toHaveBeenCalledWith({ title: "Tablero eliminado" });
  });

  it("marks the dashboard as the main one, and says so when that fails", async () => {
    const { service } = open("d-1");
    await screen.findByText(NO_DATA);
    fireEvent.click(screen.getByRole("button", { name: "Marcar como principal" }));
    await waitFor(() => expect(success).toHaveBeenCalledWith({ title: "Marcado como principal" }));
    expect(service.setDefaultInstanceId).toHaveBeenCalledWith("d-1");

    service.setDefaultInstanceId.mockRejectedValueOnce(new UnexpectedError("boom"));
    fireEvent.click(screen.getByRole("button", { name: "Marcar como principal" }));
    await waitFor(() =>
      expect(error).toHaveBeenCalledWith({
        title: "Ocurrió un error",
        description: "No se pudo marcar como principal",
      }),
    );
  });

  it("goes back to the list with Volver", async () => {
    open("d-1");
    fireEvent.click(screen.getByRole("button", { name: "Volver" }));
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/dashboards"));
  });
});
