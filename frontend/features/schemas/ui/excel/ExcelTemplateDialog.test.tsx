import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { recordingNotices } from "../../../../core/testing/recordingNotices";
import { ExecutorRegistryProvider } from "../../../../core/registry";
import {
  canvasEdgesAtom,
  canvasNodesAtom,
  currentSchemaIdAtom,
  currentSchemaNameAtom,
  excelDialogOpenAtom,
  formulaEditorTargetAtom,
  schemaReadOnlyAtom,
} from "../../state/designerAtoms";
import type { TableNode } from "../../domain/schemaModel";
import { relationEdge, rows, tableNode } from "../../testing/canvas";
import { fakeCloud } from "../../testing/fakeCloud";
import { memorySarnovaDb } from "../../testing/memoryDb";
import { createSchemaExecutors } from "../../usecases/schemaExecutors";
import { LAST_TEMPLATE_DIRECTORY_KEY } from "../../usecases/templates/lastTemplateDirectory";
import { ExcelTemplateDialog } from "./ExcelTemplateDialog";

afterEach(() => localStorage.clear());

const SOUND = [
  tableNode(
    "a",
    "ventas",
    rows("id:integer", "cliente_id:integer", "cantidad:integer", "total:decimal={cantidad}*2"),
  ),
  tableNode("b", "clientes", rows("id:integer")),
  tableNode("c", "  "),
];

/** The dialog open on schema 7 "Tienda" with this canvas; `host` says whether the desktop host is there. */
function openDialog(options: {
  host: boolean;
  nodes?: TableNode[];
  chooser?: () => Promise<string | null>;
  readOnly?: boolean;
}) {
  const database = memorySarnovaDb();
  onTestFinished(() => database.close());
  const store = createStore();
  const files = {
    isAvailable: () => options.host,
    selectDirectory: vi.fn(options.chooser ?? (async () => null)),
    downloadFile: vi.fn(),
  };
  const executors = createSchemaExecutors({
    client: fakeCloud().client,
    store,
    notices: recordingNotices().notices,
    database,
    templateFiles: files,
  });
  const generate = vi
    .spyOn(executors.generateExcelTemplateExecutor, "execute")
    .mockResolvedValue(null);
  store.set(currentSchemaIdAtom, 7);
  store.set(currentSchemaNameAtom, "Tienda");
  store.set(schemaReadOnlyAtom, options.readOnly ?? false);
  store.set(canvasNodesAtom, options.nodes ?? SOUND);
  store.set(canvasEdgesAtom, [relationEdge("a", "b")]);
  store.set(excelDialogOpenAtom, true);
  render(
    <Provider store={store}>
      <ExecutorRegistryProvider registry={executors}>
        <ExcelTemplateDialog />
      </ExecutorRegistryProvider>
    </Provider>,
  );
  return { store, files, generate };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("the Excel template dialog", () => {
  it("in a plain browser describes the workbook but can neither choose a folder nor generate", () => {
    localStorage.setItem(LAST_TEMPLATE_DIRECTORY_KEY, "/home/ana/plantillas");
    openDialog({ host: false });
    const dialog = screen.getByRole("dialog", { name: "Generar plantilla Excel" });
    expect(screen.getByText("Tienda.xlsx")).toBeTruthy();
    expect(screen.getByText("una hoja por tabla").parentElement?.textContent).toBe(
      "Se creara un Excel con una hoja por tabla, encabezados, validaciones por tipo, una lista desplegable para la relacion y 1 formula. Al terminar se descargara solo en la carpeta que elijas.",
    );
    const chips = screen.getByRole("list", { name: "Hojas" });
    expect(chips.textContent).toBe("ventasclientes");
    expect(dialog.textContent).toContain(
      "Elegir carpeta y descargar solo funciona en la app de escritorio.",
    );
    expect(button("Elegir ruta").disabled).toBe(true);
    expect(button("Generar Excel").disabled).toBe(true);
  });

  it("restores the last folder, takes a new one from the chooser and generates into it", async () => {
    localStorage.setItem(LAST_TEMPLATE_DIRECTORY_KEY, "/home/ana/antes");
    const { store, files, generate } = openDialog({
      host: true,
      chooser: async () => "/home/ana/nueva",
    });
    expect(screen.getByText("/home/ana/antes").getAttribute("title")).toBe("/home/ana/antes");
    expect(button("Generar Excel").disabled).toBe(false);
    expect(screen.queryByText(/solo funciona en la app de escritorio/)).toBeNull();

    fireEvent.click(button("Elegir ruta"));
    await screen.findByText("/home/ana/nueva");
    expect(files.selectDirectory).toHaveBeenCalledOnce();
    expect(localStorage.getItem(LAST_TEMPLATE_DIRECTORY_KEY)).toBe("/home/ana/nueva");

    fireEvent.click(button("Generar Excel"));
    expect(store.get(excelDialogOpenAtom)).toBe(false);
    expect(generate).toHaveBeenCalledWith(7, "/home/ana/nueva");
  });

  it.each([
    ["a cancelled choice keeps the folder", async (): Promise<string | null> => null, null],
    [
      "a failure shows its message",
      () => Promise.reject(new Error("El host no responde")),
      "El host no responde",
    ],
    [
      "a failure without message shows the fallback",
      () => Promise.reject(new Error("")),
      "No se pudo abrir el selector de carpetas",
    ],
  ])("%s", async (_, chooser, alert) => {
    openDialog({ host: true, chooser });
    fireEvent.click(button("Elegir ruta"));
    await waitFor(() => expect(button("Elegir ruta").disabled).toBe(false));
    expect(screen.getByText("Ninguna carpeta seleccionada")).toBeTruthy();
    expect(screen.queryByRole("alert")?.textContent ?? null).toBe(alert);
    expect(button("Generar Excel").disabled).toBe(true);
  });

  it("lists the canvas's formula problems, blocks generating and edits the named column", async () => {
    localStorage.setItem(LAST_TEMPLATE_DIRECTORY_KEY, "/tmp");
    const nodes = [
      tableNode(
        "n1",
        "Ventas",
        rows("id:integer", "Base:decimal={Extra}+1", "Extra:decimal={Base}*2"),
      ),
    ];
    const { store } = openDialog({ host: true, nodes });
    const heading = screen.getByText("Corrige estas formulas antes de generar el Excel");
    const line = heading.parentElement?.querySelector("li span");
    expect(line?.textContent).toMatch(/^Ventas\.base: las fórmulas forman un ciclo/);
    expect(button("Generar Excel").disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Editar Ventas.base" }));
    expect(store.get(excelDialogOpenAtom)).toBe(false);
    expect(store.get(formulaEditorTargetAtom)).toEqual({ nodeId: "n1", fieldName: "Base" });
    // Fixing the formulas is what opens the way again.
    await act(() => {
      store.set(canvasNodesAtom, [tableNode("n1", "Ventas", rows("id:integer", "Base:decimal"))]);
      store.set(excelDialogOpenAtom, true);
    });
    await waitFor(() => expect(button("Generar Excel").disabled).toBe(false));
  });

  it("offers no edit for a read-only schema", () => {
    openDialog({
      host: true,
      readOnly: true,
      nodes: [tableNode("n1", "t", rows("x:decimal={y}"))],
    });
    expect(screen.getByText("Corrige estas formulas antes de generar el Excel")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /^Editar/ })).toBeNull();
  });
});
