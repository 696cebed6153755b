import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { SavedChart } from "../domain/chartModel";
import { SavedChartViewer } from "./SavedChartViewer";
import { chartsOf, deferred, fakeStudio, renderStudio, savedChart } from "../testing/studioKit";

// Vega does not draw in jsdom; the browser suite checks the real drawing.
vi.mock("../../../core/charts/VegaChart", () => ({
  CARD_CHART_OPTIONS: {},
  LIST_CHART_OPTIONS: {},
  VegaChart: () => <div data-testid="vega-chart" />,
}));

const cards = () => Array.from(document.querySelectorAll("article[data-size]"));

describe("SavedChartViewer", () => {
  it.each([
    ["one chart as one large card", 1, ["large"], false],
    ["three charts as a two-column grid", 3, ["default", "default", "default"], true],
  ])("shows %s", async (_label, count, sizes, grid) => {
    const studio = fakeStudio();
    studio.service.getSavedChart.mockResolvedValue(savedChart({ charts: chartsOf(count) }));
    renderStudio(<SavedChartViewer itemId="s1" onClose={() => {}} />, studio);
    await screen.findByRole("dialog", { name: "Ventas por mes" });
    expect(cards().map((card) => card.getAttribute("data-size"))).toEqual(sizes);
    expect(screen.queryByTestId("saved-chart-grid") !== null).toBe(grid);
    expect(screen.getByText(/^Guardado el /)).toBeTruthy();
  });

  it("is named generically while loading, and offers a retry when reading fails", async () => {
    const studio = fakeStudio();
    const first = deferred<SavedChart>();
    studio.service.getSavedChart
      .mockReturnValueOnce(first.promise)
      .mockResolvedValueOnce(savedChart());
    renderStudio(<SavedChartViewer itemId="s1" onClose={() => {}} />, studio);
    expect(screen.getByRole("dialog", { name: "Gráficos guardados" })).toBeTruthy();
    expect(screen.getByRole("status", { name: "Cargando gráficos" })).toBeTruthy();

    await act(async () => first.reject(new Error("offline")));
    expect(screen.getByText("No pudimos abrir estos gráficos")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await screen.findByRole("dialog", { name: "Ventas por mes" });
    expect(studio.service.getSavedChart).toHaveBeenCalledTimes(2);
  });

  it("drops an answer that arrives after the viewer moved on to another item", async () => {
    const studio = fakeStudio();
    const late = deferred<SavedChart>();
    studio.service.getSavedChart
      .mockReturnValueOnce(late.promise)
      .mockResolvedValueOnce(savedChart({ id: "s2", title: "Clientes por ciudad" }));
    const { rerender } = renderStudio(<SavedChartViewer itemId="s1" onClose={() => {}} />, studio);
    rerender(<SavedChartViewer itemId="s2" onClose={() => {}} />);
    await screen.findByRole("dialog", { name: "Clientes por ciudad" });
    await act(async () => late.resolve(savedChart({ title: "Ventas por mes" })));
    expect(screen.getByRole("dialog", { name: "Clientes por ciudad" })).toBeTruthy();
    expect(screen.queryByText("Ventas por mes")).toBeNull();
  });

  it("closes from its close button", async () => {
    const onClose = vi.fn();
    renderStudio(<SavedChartViewer itemId="s1" onClose={onClose} />, fakeStudio());
    fireEvent.click(await screen.findByRole("button", { name: "Cerrar" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
  });
});
