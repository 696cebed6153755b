import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { Provider } from "jotai";
import { afterEach, describe, expect, it, vi } from "vitest";
import { notices } from "../../../../core/notices";
import { ExecutorRegistryProvider } from "../../../../core/registry";
import { deferred } from "../../../../core/testing/deferred";
import { currentSchemaIdAtom, excelDialogOpenAtom } from "../../state/designerAtoms";
import { rows, tableNode } from "../../testing/canvas";
import { schemaHarness } from "../../testing/schemaHarness";
import { SchemaListView } from "./SchemaListView";

afterEach(() => vi.restoreAllMocks());

/** The list over the real use cases, a fresh local database and the fake cloud. */
function setup() {
  const harness = schemaHarness();
  const onOpenEditor = vi.fn();
  const toasts = vi.spyOn(notices, "success").mockImplementation(() => undefined);
  const show = () =>
    render(
      <Provider store={harness.store}>
        <ExecutorRegistryProvider registry={harness.executors}>
          <SchemaListView onOpenEditor={onOpenEditor} />
        </ExecutorRegistryProvider>
      </Provider>,
    );
  return { ...harness, onOpenEditor, toasts, show };
}

const withTable = { nodes: [tableNode("n1", "ventas", rows("id:integer", "total:decimal"))] };
const button = (name: string, scope: HTMLElement = document.body) =>
  within(scope).getByRole("button", { name }) as HTMLButtonElement;
const card = async (name: string) =>
  (await screen.findByRole("button", { name })).closest("li") as HTMLElement;
const buttonsOf = (element: HTMLElement) =>
  within(element)
    .getAllByRole("button")
    .map((b) => [
      b.textContent?.trim() || b.getAttribute("aria-label"),
      (b as HTMLButtonElement).disabled,
    ]);

describe("SchemaListView", () => {
  it("creates a schema through the dialog: a blank name first, then the editor", async () => {
    const { show, onOpenEditor, store } = setup();
    show();
    await screen.findByText("Aún no tienes schemas guardados");

    fireEvent.click(button("Crear schema"));
    const dialog = await screen.findByRole("dialog", { name: "Nuevo schema" });
    const field = within(dialog).getByLabelText("Nombre del schema");
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.submit(field.closest("form") as HTMLFormElement);
    expect(within(dialog).getByRole("alert").textContent).toBe(
      "El nombre del schema es obligatorio",
    );
    expect(onOpenEditor).not.toHaveBeenCalled();

    fireEvent.change(field, { target: { value: "  Ventas  " } });
    fireEvent.click(button("Aceptar", dialog));
    await waitFor(() => expect(onOpenEditor).toHaveBeenCalledOnce());
    expect(store.get(currentSchemaIdAtom)).not.toBeNull();
    expect(await screen.findByRole("button", { name: "Ventas" })).toBeTruthy();
  });

  it("shows a duplicate name in the dialog, and closing the dialog forgets name and message", async () => {
    const { show, seed, onOpenEditor } = setup();
    await seed({ name: "Ventas" });
    show();
    await card("Ventas");
    fireEvent.click(button("Crear schema"));
    const dialog = await screen.findByRole("dialog", { name: "Nuevo schema" });
    const field = within(dialog).getByLabelText("Nombre del schema") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "Ventas" } });
    fireEvent.click(button("Aceptar", dialog));
    expect((await within(dialog).findByRole("alert")).textContent).toBe(
      "Ya existe un schema con ese nombre",
    );
    fireEvent.click(button("Cancelar", dialog));
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(button("Crear schema"));
    expect(field.value).toBe("");
    expect(onOpenEditor).not.toHaveBeenCalled();
  });

  it("keeps every button of a card disabled while it saves, then allows generating", async () => {
    const { show, seed, executors, toasts } = setup();
    await seed({ name: "Ventas", ...withTable });
    await seed({ name: "Compras", ...withTable });
    const gate = deferred<void>();
    const sync = executors.syncSchemaExecutor;
    const realSync = sync.execute.bind(sync);
    vi.spyOn(sync, "execute").mockImplementation(async (id) => {
      await gate.promise;
      return realSync(id);
    });
    show();
    const ventas = await card("Ventas");
    expect(button("Generar modelo", ventas).disabled).toBe(true);
    expect(button("Generar modelo", ventas).getAttribute("aria-describedby")).toBeTruthy();

    fireEvent.click(button("Guardar en la nube", ventas));
    expect(buttonsOf(ventas).every(([, disabled]) => disabled)).toBe(true);
    expect(button("Guardar en la nube", ventas).querySelector(".animate-spin")).not.toBeNull();
    // The other card is not waiting.
    expect(button("Guardar en la nube", await card("Compras")).disabled).toBe(false);

    gate.resolve();
    await waitFor(() => expect(button("Generar modelo", ventas).disabled).toBe(false));
    expect(within(ventas).getByText("Guardado en la nube")).toBeTruthy();
    expect(button("Sincronizar", ventas).querySelector(".animate-spin")).toBeNull();
    expect(button("Borrar Ventas").disabled).toBe(false);
    expect(toasts).toHaveBeenCalledWith({
      title: "Schema guardado en la nube",
      description: "Ventas",
    });
  });

  it("keeps the generate dialog open on failure, with the message in the list; then generates", async () => {
    const { show, seed, executors, cloud, toasts } = setup();
    const id = await seed({ name: "Ventas", ...withTable });
    await executors.syncSchemaExecutor.execute(id);
    show();
    const ventas = await card("Ventas");
    await waitFor(() => expect(button("Generar modelo", ventas).disabled).toBe(false));

    cloud.state.down = true;
    fireEvent.click(button("Generar modelo", ventas));
    const dialog = await screen.findByRole("dialog", { name: "Generar modelo de datos" });
    expect(dialog.textContent).toContain(
      "Se generará el modelo de datos de Ventas: se crearán las tablas y el modelo semántico. El schema quedará en solo lectura.",
    );
    fireEvent.click(button("Generar", dialog));
    await waitFor(() =>
      expect(
        screen.getAllByRole("alert").filter((line) => !dialog.contains(line))[0]?.textContent,
      ).toBe("Servicio no disponible"),
    );
    // The dialog is still up (a closing one would keep its content through the fade, but
    // without the message).
    expect(within(dialog).getByRole("alert").textContent).toBe("Servicio no disponible");
    expect(toasts).not.toHaveBeenCalled();

    cloud.state.down = false;
    fireEvent.click(button("Generar", dialog));
    await waitFor(() => expect(within(ventas).getByText("Solo lectura")).toBeTruthy());
    expect(screen.queryByRole("alert")).toBeNull();
    expect(within(ventas).getByText("No modificable")).toBeTruthy();
    expect(within(ventas).getByText("Modelo generado")).toBeTruthy();
    expect(within(ventas).queryByRole("button", { name: "Sincronizar" })).toBeNull();
    expect(toasts).toHaveBeenCalledWith({
      title: "Modelo de datos generado",
      description: "Ventas",
    });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("deletes the local copy of a saved schema, which comes back as a cloud-only card to import", async () => {
    const { show, seed, executors, onOpenEditor, store } = setup();
    const id = await seed({ name: "Ventas", ...withTable });
    await executors.syncSchemaExecutor.execute(id);
    const otherId = await seed({ name: "Otro", ...withTable });
    await executors.syncSchemaExecutor.execute(otherId);
    show();
    await card("Ventas");
    fireEvent.click(button("Borrar Ventas"));
    fireEvent.click(button("Borrar Otro"));
    await waitFor(() => expect(screen.getAllByText("Solo en la nube")).toHaveLength(2));
    const ventas = await card("Ventas");
    expect(within(ventas).getByText("1 tabla")).toBeTruthy();
    expect(within(ventas).queryByRole("button", { name: "Borrar Ventas" })).toBeNull();

    const gate = deferred<void>();
    const importer = executors.importCloudSchemaExecutor;
    const realImport = importer.execute.bind(importer);
    vi.spyOn(importer, "execute").mockImplementation(async (schema) => {
      await gate.promise;
      return realImport(schema);
    });
    fireEvent.click(button("Excel", ventas));
    // Every cloud card waits for the import, and only the imported one turns.
    const cloudButtons = screen
      .getAllByText("Solo en la nube")
      .flatMap((badge) => within(badge.closest("li") as HTMLElement).getAllByRole("button"));
    expect(cloudButtons.every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
    const spinners = document.querySelectorAll(".animate-spin");
    expect(spinners).toHaveLength(1);
    expect(ventas.contains(spinners[0] as Node)).toBe(true);
    gate.resolve();
    await waitFor(() => expect(onOpenEditor).toHaveBeenCalledOnce());
    expect(store.get(excelDialogOpenAtom)).toBe(true);
    expect(store.get(currentSchemaIdAtom)).toBe(3);
  });

  it("shows the load failure's fallback and still lists the cloud schemas", async () => {
    const { show, executors, cloud } = setup();
    cloud.schemas.push({
      id: "c-9",
      name: "Nube",
      status: "generated",
      definition: { tables: [], relations: [] },
    });
    vi.spyOn(executors.loadSchemasExecutor, "execute").mockRejectedValue({});
    show();
    expect((await screen.findByRole("alert")).textContent).toBe(
      "No se pudieron cargar los schemas locales",
    );
    const nube = await card("Nube");
    expect(within(nube).getByText("0 tablas")).toBeTruthy();
    expect(within(nube).getByText("Modelo generado")).toBeTruthy();
  });

  it("opens a schema from its name, and shows a failed open with its fallback", async () => {
    const { show, seed, executors, onOpenEditor, store } = setup();
    const id = await seed({ name: "Ventas" });
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Ventas" }));
    await waitFor(() => expect(onOpenEditor).toHaveBeenCalledOnce());
    expect(store.get(currentSchemaIdAtom)).toBe(id);
    expect(store.get(excelDialogOpenAtom)).toBe(false);

    vi.spyOn(executors.openSchemaExecutor, "execute").mockRejectedValue(new Error(""));
    fireEvent.click(screen.getByRole("button", { name: "Ventas" }));
    expect((await screen.findByRole("alert")).textContent).toBe("No se pudo abrir el schema");
    expect(onOpenEditor).toHaveBeenCalledOnce();
  });
});
