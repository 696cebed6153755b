import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { notices } from "../../../core/notices";
import { savedChartsStateAtom } from "../state/studioAtoms";
import { HistoryCard } from "./HistoryCard";
import { deferred, fakeStudio, renderStudio, summary } from "../testing/studioKit";

const NOW = Date.parse("2026-12-15T20:02:00Z");

function setup(fields: Parameters<typeof summary>[0] = {}) {
  const studio = fakeStudio();
  const item = summary(fields);
  studio.store.set(savedChartsStateAtom, { status: "LOADED", items: [item] });
  const onOpen = vi.fn();
  renderStudio(<HistoryCard item={item} index={0} onOpen={onOpen} now={() => NOW} />, studio);
  return { ...studio, onOpen };
}

describe("HistoryCard", () => {
  it("shows one chip per distinct chart type, then the count and the age", () => {
    setup({ chartTypes: ["bar", "bar", "line"], chartCount: 3 });
    const line = screen.getByTestId("history-card-summary");
    expect(line.textContent).toBe("BarrasLíneas· 3 gráficos · hace 2 minutos");
    expect(within(line).getByText("Barras")).toBeTruthy();
    expect(within(line).getByText("Líneas")).toBeTruthy();
  });

  it('opens the item in the viewer from "Ver"', () => {
    const { onOpen } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Ver" }));
    expect(onOpen).toHaveBeenCalledWith("s1");
  });

  it("asks before deleting, and cancelling puts the trash back", () => {
    const { service } = setup();
    fireEvent.click(screen.getByRole("button", { name: 'Eliminar "Ventas por mes"' }));
    const group = screen.getByRole("group", { name: "Confirmar eliminación" });
    expect(within(group).getByText("¿Eliminar?")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Ver" })).toBeNull();
    fireEvent.click(within(group).getByRole("button", { name: "Cancelar" }));
    expect(screen.queryByRole("group", { name: "Confirmar eliminación" })).toBeNull();
    expect(document.activeElement).toBe(
      screen.getByRole("button", { name: 'Eliminar "Ventas por mes"' }),
    );
    expect(service.deleteSavedChart).not.toHaveBeenCalled();
  });

  it("disables both buttons while deleting, and a failure closes the confirmation with a notice", async () => {
    const shown = vi.spyOn(notices, "error").mockImplementation(() => undefined);
    const { service, store } = setup();
    const answer = deferred<void>();
    service.deleteSavedChart.mockReturnValueOnce(answer.promise);
    fireEvent.click(screen.getByRole("button", { name: 'Eliminar "Ventas por mes"' }));
    fireEvent.click(screen.getByRole("button", { name: "Sí, eliminar" }));

    const deleting = screen.getByRole("button", { name: "Eliminando…" }) as HTMLButtonElement;
    expect(deleting.disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cancelar" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    expect(service.deleteSavedChart).toHaveBeenCalledWith("s1");

    await act(async () => answer.reject(new Error("offline")));
    await waitFor(() =>
      expect(screen.queryByRole("group", { name: "Confirmar eliminación" })).toBeNull(),
    );
    expect(shown).toHaveBeenCalledWith({
      title: "No se pudo eliminar",
      description: "Inténtalo de nuevo en unos segundos.",
    });
    expect(screen.getByRole("button", { name: "Ver" })).toBeTruthy();
    expect(store.get(savedChartsStateAtom).items.map((item) => item.id)).toEqual(["s1"]);
  });

  it("takes the item out of the history once the deletion is accepted", async () => {
    const { store } = setup();
    fireEvent.click(screen.getByRole("button", { name: 'Eliminar "Ventas por mes"' }));
    fireEvent.click(screen.getByRole("button", { name: "Sí, eliminar" }));
    await waitFor(() => expect(store.get(savedChartsStateAtom).items).toEqual([]));
  });
});
