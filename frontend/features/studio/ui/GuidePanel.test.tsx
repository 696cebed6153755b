import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { AnalysisTopic } from "../domain/chartModel";
import { promptPrefillAtom } from "../state/studioAtoms";
import { GuidePanel } from "./GuidePanel";
import { fakeStudio, renderStudio, topic } from "../testing/studioKit";

/** The panel opened over a guide that answers `topics`, fails, or never answers. */
function setup(answer: AnalysisTopic[] | "failing" | "pending") {
  const studio = fakeStudio({
    getAnalysisGuide: async () => {
      if (answer === "failing") throw new Error("offline");
      if (answer === "pending") return new Promise(() => {});
      return { topics: answer };
    },
  });
  const sheet = { close: vi.fn(), skipFocusReturn: vi.fn() };
  renderStudio(<GuidePanel sheet={sheet} />, studio);
  return { ...studio, sheet };
}

const sectionOf = (heading: string) => screen.getByText(heading).closest("section") as HTMLElement;

describe("GuidePanel", () => {
  it("loads the guide when it opens and shows a placeholder until it has", () => {
    const { service } = setup("pending");
    expect(service.getAnalysisGuide).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("status", { name: "Revisando qué puedes analizar" })).toBeTruthy();
  });

  it("offers a retry when the first load failed", async () => {
    const { service } = setup("failing");
    expect(await screen.findByText("No pudimos revisar tus datos")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(service.getAnalysisGuide).toHaveBeenCalledTimes(2);
  });

  it("sends a user without data to the loader, keeping focus off the opener", async () => {
    const { sheet } = setup([]);
    expect(await screen.findByText("Todavía no hay datos para analizar")).toBeTruthy();
    const link = screen.getByRole("link", { name: "Cargar mi archivo" });
    expect(link.getAttribute("href")).toBe("/loader/load-file");
    fireEvent.click(link);
    expect(sheet.skipFocusReturn).toHaveBeenCalled();
    expect(sheet.close).toHaveBeenCalled();
  });

  it("says plainly that the sample's topics are example data", async () => {
    setup([
      topic({ entity: "Ventas (muestra)", displayName: "Ventas (muestra)" }),
      topic({ entity: "ventas", displayName: "ventas" }),
    ]);
    expect(
      await screen.findByText(
        "Los temas (muestra) son datos de ejemplo; tus tablas se guardan aparte.",
      ),
    ).toBeTruthy();
  });

  it("folds measures past the eighth into one chip whose tooltip names them", async () => {
    const measures = Array.from({ length: 10 }, (_, index) => `Medida ${index + 1}`);
    setup([topic({ measures, dimensions: [], hasPeriod: false })]);
    await screen.findByText("Se puede medir");
    const measured = sectionOf("Se puede medir");
    expect(
      within(measured)
        .getAllByRole("listitem")
        .map((chip) => chip.textContent),
    ).toEqual([...measures.slice(0, 8), "+2 másMedida 9, Medida 10"]);
    const more = within(measured).getByText("+2 más");
    expect(more.getAttribute("aria-describedby")).toBeTruthy();
    expect(document.getElementById(more.getAttribute("aria-describedby")!)?.textContent).toBe(
      "Medida 9, Medida 10",
    );
    expect(screen.getByText("Sin agrupaciones")).toBeTruthy();
    expect(screen.queryByText("Se puede agrupar por")).toBeNull();
    expect(screen.queryByText("Tiene fechas: puedes verlo por día, mes o año.")).toBeNull();
    expect(screen.queryByLabelText("con fechas")).toBeNull();
  });

  it("shows the picked topic and puts a chosen example into the prompt box", async () => {
    const { store, sheet } = setup([
      topic(),
      topic({
        entity: "clientes",
        displayName: "Clientes",
        measures: [],
        examples: ["¿Cuántos clientes hay por ciudad?"],
      }),
    ]);
    const tabs = await screen.findByRole("tablist", { name: "Temas que puedes analizar" });
    const [ventas, clientes] = within(tabs).getAllByRole("tab");
    expect(ventas?.getAttribute("aria-selected")).toBe("true");
    expect(within(ventas!).getByLabelText("con fechas")).toBeTruthy();
    expect(screen.getByText("Tiene fechas: puedes verlo por día, mes o año.")).toBeTruthy();

    fireEvent.click(clientes!);
    await waitFor(() => expect(clientes?.getAttribute("aria-selected")).toBe("true"));
    expect(screen.getByRole("tabpanel", { name: "Clientes" })).toBeTruthy();
    expect(screen.getByText("Solo conteo de registros")).toBeTruthy();
    expect(
      screen.getByText(
        "La pregunta se copia al campo de texto para que la ajustes antes de enviarla.",
      ),
    ).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "¿Cuántos clientes hay por ciudad?" }));
    expect(store.get(promptPrefillAtom)).toBe("¿Cuántos clientes hay por ciudad?");
    expect(sheet.skipFocusReturn).toHaveBeenCalled();
    expect(sheet.close).toHaveBeenCalled();
  });
});
