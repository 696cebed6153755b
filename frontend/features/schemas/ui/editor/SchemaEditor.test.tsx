import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ExecutorRegistryProvider } from "../../../../core/registry";
import {
  aiRepliesAtom,
  currentSchemaIdAtom,
  currentSchemaNameAtom,
  currentSyncStateAtom,
  excelDialogOpenAtom,
  proposalErrorAtom,
  proposalStatusAtom,
  proposalStreamAtom,
  schemaReadOnlyAtom,
} from "../../state/designerAtoms";
import { SchemaEditor } from "./SchemaEditor";

// The graph editor needs a real layout engine; the browser suite covers the canvas itself.
vi.mock("./DesignerCanvas", () => ({ DesignerCanvas: () => null }));
vi.mock("../assistant/AssistantPanel", () => ({ AssistantPanel: () => null }));

function renderEditor(open: { readOnly?: boolean; sync?: "local" | "pending" | "synced" }) {
  const store = createStore();
  store.set(currentSchemaIdAtom, 4);
  store.set(currentSchemaNameAtom, "Ventas");
  store.set(schemaReadOnlyAtom, open.readOnly ?? false);
  store.set(currentSyncStateAtom, open.sync ?? "local");
  store.set(aiRepliesAtom, [{ userReply: "hola", timestamp: 1 }]);
  store.set(proposalStreamAtom, "pensando");
  store.set(proposalStatusAtom, "failed");
  store.set(proposalErrorAtom, "no");
  const execute = vi.fn(() => Promise.resolve());
  const onBack = vi.fn();
  render(
    <Provider store={store}>
      <ExecutorRegistryProvider registry={{ saveCurrentSchemaExecutor: { execute } }}>
        <SchemaEditor onBack={onBack} />
      </ExecutorRegistryProvider>
    </Provider>,
  );
  return { store, execute, onBack };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("SchemaEditor", () => {
  it.each([
    [{ readOnly: true, sync: "pending" as const }, "Modelo generado", false],
    [{ sync: "pending" as const }, "No sincronizado", true],
    [{ sync: "synced" as const }, null, true],
  ])("for %j shows the badge %s and the toolbar: %s", (open, badge, toolbar) => {
    renderEditor(open);
    expect(screen.getByRole("heading", { name: "Ventas" })).toBeTruthy();
    for (const text of ["Modelo generado", "No sincronizado"]) {
      expect(screen.queryByText(text) !== null).toBe(text === badge);
    }
    expect(screen.queryByRole("toolbar") !== null).toBe(toolbar);
  });

  it("opens the Excel dialog, also for a read-only schema", () => {
    const { store } = renderEditor({ readOnly: true });
    fireEvent.click(screen.getByRole("button", { name: "Generar Excel" }));
    expect(store.get(excelDialogOpenAtom)).toBe(true);
  });

  it("'Volver' saves, ends the assistant session keeping its conversation and shows the list, even when the save fails", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { store, execute, onBack } = renderEditor({});
    const failure = new Error("disco lleno");
    execute.mockRejectedValueOnce(failure);
    fireEvent.click(screen.getByRole("button", { name: "Volver" }));
    await waitFor(() => expect(onBack).toHaveBeenCalledTimes(1));
    expect(execute).toHaveBeenCalledTimes(1);
    expect(logged).toHaveBeenCalledWith("[schema] no se pudo guardar al salir", failure);
    expect(store.get(aiRepliesAtom)).toEqual([{ userReply: "hola", timestamp: 1 }]);
    expect(store.get(proposalStreamAtom)).toBe("");
    expect(store.get(proposalStatusAtom)).toBe("idle");
    expect(store.get(proposalErrorAtom)).toBeNull();
    expect(store.get(currentSchemaIdAtom)).toBe(4);
  });
});
