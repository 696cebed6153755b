import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GenerationStatus } from "../domain/chartModel";
import { GUIDE_SEEN_KEY } from "../domain/guideHint";
import { chartBlocksAtom, generationErrorAtom, generationStatusAtom } from "../state/studioAtoms";
import { StudioPage } from "./StudioPage";
import { block, fakeStudio, renderStudio, savedChart, summary } from "../testing/studioKit";

// Vega does not draw in jsdom; the browser suite checks the real drawing.
vi.mock("../../../core/charts/VegaChart", () => ({
  CARD_CHART_OPTIONS: {},
  LIST_CHART_OPTIONS: {},
  VegaChart: () => <div data-testid="vega-chart" />,
}));

afterEach(() => {
  localStorage.clear();
});

const SUBTITLE = "Describe lo que quieres ver y genera visualizaciones de tus datos.";
const guideButton = () => screen.getByRole("button", { name: /^¿Qué puedo analizar\?/ });
const sheet = (name: string) => screen.queryByRole("dialog", { name });
// The watermark is drawn from an attribute, not as text.
const shownText = (text: string) =>
  text === "Virelant" ? screen.queryByTestId("studio-watermark") : screen.queryByText(text);

describe("StudioPage", () => {
  it("greets a first visit with the watermark and the guide hint, gone for good once the guide opened", async () => {
    const studio = fakeStudio();
    const { unmount } = renderStudio(<StudioPage />, studio);
    expect(screen.getByTestId("studio-watermark").dataset.word).toBe("Virelant");
    expect(screen.getByText(SUBTITLE)).toBeTruthy();
    expect(screen.getByTestId("guide-hint-pill").textContent).toBe(
      "Mira qué puedes analizar con tus datos",
    );
    expect(screen.getByTestId("guide-hint-dot")).toBeTruthy();
    expect(guideButton().getAttribute("aria-label")).toBe("¿Qué puedo analizar? (nuevo)");
    expect(guideButton().getAttribute("aria-haspopup")).toBe("dialog");
    expect(guideButton().getAttribute("aria-expanded")).toBe("false");

    fireEvent.click(guideButton());
    expect(localStorage.getItem(GUIDE_SEEN_KEY)).toBe("1");
    await waitFor(() => expect(sheet("¿Qué puedo analizar?")).not.toBeNull());
    expect(guideButton().getAttribute("aria-expanded")).toBe("true");
    expect(studio.service.getAnalysisGuide).toHaveBeenCalled();
    expect(screen.queryByTestId("guide-hint-pill")).toBeNull();
    expect(screen.queryByTestId("guide-hint-dot")).toBeNull();

    unmount();
    renderStudio(<StudioPage />, studio);
    expect(screen.queryByTestId("guide-hint-pill")).toBeNull();
    expect(screen.queryByTestId("guide-hint-dot")).toBeNull();
    expect(guideButton().getAttribute("aria-label")).toBe("¿Qué puedo analizar?");
  });

  it("opens the guide from the hint pill too", async () => {
    renderStudio(<StudioPage />, fakeStudio());
    fireEvent.click(screen.getByTestId("guide-hint-pill"));
    await waitFor(() => expect(sheet("¿Qué puedo analizar?")).not.toBeNull());
    expect(localStorage.getItem(GUIDE_SEEN_KEY)).toBe("1");
  });

  const WORKING = "Generando gráficos...";
  const FAILED = "No se pudieron generar los gráficos";
  it.each<[GenerationStatus, string | null, boolean, string[], string[]]>([
    ["pending", null, false, [WORKING], ["Virelant", SUBTITLE]],
    ["failed", "Sin datos suficientes", false, [FAILED, "Sin datos suficientes"], [SUBTITLE]],
    // Earlier results stay, with the request under way or its failure as the last item.
    ["processing", null, true, ["Aquí tienes las ventas.", WORKING], [FAILED, SUBTITLE]],
    [
      "failed",
      "Sin datos suficientes",
      true,
      ["Aquí tienes las ventas.", FAILED, "Sin datos suficientes"],
      [WORKING, SUBTITLE],
    ],
    ["completed", null, true, ["Aquí tienes las ventas."], ["Virelant", SUBTITLE, WORKING]],
  ])(
    "shows what a %s generation means (error %j, earlier results %s)",
    (status, error, withBlocks, shown, hidden) => {
      const studio = fakeStudio();
      studio.store.set(generationStatusAtom, status);
      studio.store.set(generationErrorAtom, error);
      if (withBlocks) studio.store.set(chartBlocksAtom, [block()]);
      renderStudio(<StudioPage />, studio);
      for (const text of shown) expect(shownText(text)).not.toBeNull();
      for (const text of hidden) expect(shownText(text)).toBeNull();
      if (withBlocks && status !== "completed") {
        // The state of the request is the last item, under the results.
        const result = screen.getByRole("region", { name: "Resultado" });
        const state = screen.getByRole(status === "failed" ? "alert" : "status");
        expect(
          result.compareDocumentPosition(state) & Node.DOCUMENT_POSITION_FOLLOWING,
        ).toBeTruthy();
      }
    },
  );

  it("shows a result without charts as its question, reply and save button over an empty grid", () => {
    const studio = fakeStudio();
    studio.store.set(generationStatusAtom, "completed");
    studio.store.set(chartBlocksAtom, [
      block({ id: "b1", data: { reply: "Primero", charts: [] } }),
      block({ id: "b2", data: { reply: "Segundo", charts: [{ spec: {} }, { spec: {} }] } }),
    ]);
    renderStudio(<StudioPage />, studio);
    const [first, second] = screen.getAllByRole("region", { name: "Resultado" });
    expect(within(first!).getByRole("heading", { name: "Ventas por mes" })).toBeTruthy();
    expect(within(first!).getByText("Primero")).toBeTruthy();
    expect(within(first!).getByRole("button", { name: "Guardar" })).toBeTruthy();
    expect(within(first!).queryAllByTestId("vega-chart")).toHaveLength(0);
    expect(within(second!).getAllByTestId("vega-chart")).toHaveLength(2);
  });

  it('opens a saved result from the history; Escape closes the viewer only and focus returns to "Ver"', async () => {
    const studio = fakeStudio({
      listSavedCharts: async () => [summary()],
      getSavedChart: async () => savedChart(),
    });
    renderStudio(<StudioPage />, studio);
    const history = screen.getByRole("button", { name: "Gráficos guardados" });
    fireEvent.click(history);
    await waitFor(() => expect(history.getAttribute("aria-expanded")).toBe("true"));
    expect(studio.service.listSavedCharts).toHaveBeenCalledTimes(1);
    const drawer = await screen.findByRole("dialog", { name: "Gráficos guardados" });
    // The drawer takes focus once it has slid in.
    await waitFor(() => expect(document.activeElement).toBe(drawer));
    const view = within(drawer).getByRole("button", { name: "Ver" });
    view.focus();
    fireEvent.click(view);
    await screen.findByRole("dialog", { name: "Ventas por mes" });
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    await waitFor(() =>
      expect(screen.queryByRole("dialog", { name: "Ventas por mes" })).toBeNull(),
    );
    expect(screen.getByRole("dialog", { name: "Gráficos guardados" })).toBeTruthy();
    await waitFor(() => expect(document.activeElement).toBe(view));

    fireEvent.keyDown(view, { key: "Escape" });
    await waitFor(() => expect(sheet("Gráficos guardados")).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(history));
  });

  it("tells a user without saved results how to save one", async () => {
    renderStudio(<StudioPage />, fakeStudio());
    fireEvent.click(screen.getByRole("button", { name: "Gráficos guardados" }));
    const empty = await screen.findByText("Todavía no guardaste gráficos");
    expect(empty.nextElementSibling?.textContent).toBe(
      "Cuando un resultado te sirva, usa Guardar arriba a la derecha y lo encontrarás aquí.",
    );
  });
});
