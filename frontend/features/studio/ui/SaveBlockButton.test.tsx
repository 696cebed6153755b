import { fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { AppError } from "../../../core/errors";
import { notices } from "../../../core/notices";
import { SaveBlockButton } from "./SaveBlockButton";
import { block, fakeStudio, renderStudio, setSave } from "../testing/studioKit";

describe("SaveBlockButton", () => {
  it('turns a failed save into "Reintentar", and a successful retry into "Guardado"', async () => {
    const success = vi.spyOn(notices, "success").mockImplementation(() => undefined);
    const error = vi.spyOn(notices, "error").mockImplementation(() => undefined);
    const studio = fakeStudio();
    studio.service.saveChart.mockRejectedValueOnce(
      new AppError("Error", "Sin espacio para guardar", 507),
    );
    renderStudio(<SaveBlockButton block={block()} />, studio);

    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await screen.findByRole("button", { name: "Reintentar" });
    expect(error).toHaveBeenCalledWith({
      title: "No se pudieron guardar",
      description: "Sin espacio para guardar",
    });

    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Guardado"));
    expect(screen.queryByRole("button")).toBeNull();
    expect(success).toHaveBeenCalledWith({
      title: "Gráficos guardados",
      description: "Los encuentras en el historial del Studio.",
    });
    expect(studio.service.saveChart).toHaveBeenCalledTimes(2);
    expect(studio.service.saveChart).toHaveBeenLastCalledWith({
      reply: "Aquí tienes las ventas.",
      charts: block().data.charts,
    });
  });

  it.each([
    ["an error without a message of its own", new Error("boom")],
    ["an application error with an empty message", new AppError("Error", "", 500)],
  ])("falls back to a generic hint for %s", async (_label, failure) => {
    const error = vi.spyOn(notices, "error").mockImplementation(() => undefined);
    const studio = fakeStudio();
    studio.service.saveChart.mockRejectedValueOnce(failure);
    renderStudio(<SaveBlockButton block={block()} />, studio);
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await waitFor(() =>
      expect(error).toHaveBeenCalledWith({
        title: "No se pudieron guardar",
        description: "Inténtalo de nuevo en unos segundos.",
      }),
    );
  });

  it("shows a status while saving, not a button", () => {
    const studio = fakeStudio();
    setSave(studio.store, "b1", { status: "SAVING" });
    renderStudio(<SaveBlockButton block={block()} />, studio);
    expect(screen.getByRole("status").textContent).toBe("Guardando…");
    expect(screen.queryByRole("button")).toBeNull();
  });
});
