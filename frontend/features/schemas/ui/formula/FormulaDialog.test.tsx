import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import { describe, expect, it } from "vitest";
import { ExecutorRegistryProvider } from "../../../../core/registry";
import {
  canvasEdgesAtom,
  canvasNodesAtom,
  formulaCatalogAtom,
  formulaEditorTargetAtom,
} from "../../state/designerAtoms";
import type { FormulaFunction, RelationEdge, TableNode } from "../../domain/schemaModel";
import { relationEdge, rows, tableNode } from "../../testing/canvas";
import { catalog } from "../../testing/formulaCatalog";
import { ValidateFormulaExecutor } from "../../usecases/templates/ValidateFormulaExecutor";
import { ValidateSchemaFormulasExecutor } from "../../usecases/ValidateSchemaFormulasExecutor";
import { FormulaDialog } from "./FormulaDialog";

const PEDIDOS = tableNode(
  "n1",
  "pedidos",
  rows(
    "id:integer",
    "cantidad:integer",
    "precio:decimal",
    "total:decimal={cantidad}*{precio}",
    "nota",
  ),
);

function renderDialog(
  fieldName: string,
  {
    nodes = [PEDIDOS],
    edges = [],
    functions = catalog,
  }: { nodes?: TableNode[]; edges?: RelationEdge[]; functions?: FormulaFunction[] | null } = {},
) {
  const store = createStore();
  store.set(canvasNodesAtom, nodes);
  store.set(canvasEdgesAtom, edges);
  store.set(formulaCatalogAtom, functions);
  const registry = {
    validateFormulaExecutor: new ValidateFormulaExecutor(store),
    validateSchemaFormulasExecutor: new ValidateSchemaFormulasExecutor(store),
  };
  const opener = document.createElement("button");
  document.body.append(opener);
  opener.focus();
  render(
    <Provider store={store}>
      <ExecutorRegistryProvider registry={registry}>
        <FormulaDialog />
      </ExecutorRegistryProvider>
    </Provider>,
  );
  act(() => store.set(formulaEditorTargetAtom, { nodeId: nodes[0]?.id ?? "", fieldName }));
  const area = () => screen.getByRole<HTMLTextAreaElement>("textbox", { name: "Fórmula" });
  const status = () => screen.getByTestId("formula-status").textContent;
  const save = () => screen.getByRole<HTMLButtonElement>("button", { name: "Guardar" });
  const type = (text: string) => fireEvent.change(area(), { target: { value: text } });
  const rowOf = (name: string) =>
    store.get(canvasNodesAtom)[0]?.data.rows.find((row) => row.fieldName === name);
  const target = () => store.get(formulaEditorTargetAtom);
  return { store, opener, area, status, save, type, rowOf, target };
}

const options = () => screen.queryAllByRole("option").map((option) => option.textContent);

describe("FormulaDialog", () => {
  it("opens on the column with its formula, caret at the end, focus in the text", () => {
    const { area, status } = renderDialog("total");
    expect(screen.getByRole("dialog", { name: "Fórmula de la columna" })).toBeTruthy();
    expect(screen.getByText("pedidos.total · decimal")).toBeTruthy();
    expect(area().value).toBe("{cantidad}*{precio}");
    expect(area().selectionStart).toBe("{cantidad}*{precio}".length);
    expect(document.activeElement).toBe(area());
    expect(area().getAttribute("spellcheck")).toBe("false");
    expect(area().placeholder).toBe("{cantidad}*{precio_unitario}");
    expect(
      screen.getByText(
        'Usa las columnas entre llaves y funciones de Excel. Se aceptan nombres en español (SI, SUMA, REDONDEAR) y ";" como separador.',
      ),
    ).toBeTruthy();
    expect(status()).toBe(" Fórmula válida= {cantidad}*{precio}");
    // One chip per other column.
    const chips = within(screen.getByRole("group", { name: "Columnas de la tabla" }));
    expect(chips.getAllByRole("button").map((chip) => chip.textContent)).toEqual([
      "{id}",
      "{cantidad}",
      "{precio}",
      "{nota}",
    ]);
  });

  it("stays closed unless the target names an existing column exactly", () => {
    for (const fieldName of ["Total", "nada"]) {
      renderDialog(fieldName);
      expect(screen.queryByRole("dialog")).toBeNull();
    }
  });

  it("completes {cant with Enter, then saves the normalised text with the next Enter", () => {
    const { area, type, status, rowOf, target, opener } = renderDialog("nota", {
      nodes: [tableNode("n1", "pedidos", rows("cantidad:integer", "precio:decimal", "nota"))],
    });
    type("{cant");
    expect(options()).toEqual(["{cantidad}integer"]);
    expect(screen.getByRole("listbox").getAttribute("id")).toBe(
      area().getAttribute("aria-controls"),
    );
    expect(fireEvent.keyDown(area(), { key: "Enter" })).toBe(false);
    expect(area().value).toBe("{cantidad}");
    expect(area().selectionStart).toBe(10);
    expect(document.activeElement).toBe(area());
    expect(options()).toEqual([]);

    type("=si({Cantidad}>1;{PRECIO};0)");
    expect(status()).toBe(" Fórmula válida= IF({cantidad}>1, {precio}, 0)");
    fireEvent.keyDown(area(), { key: "Enter" });
    expect(rowOf("nota")?.formula).toBe("IF({cantidad}>1, {precio}, 0)");
    expect(target()).toBeNull();
    // The trap gives focus back to whatever had it before the dialog opened.
    expect(document.activeElement).toBe(opener);
  });

  it("lists at most 8 functions for su and Tab inserts the first with its parenthesis", () => {
    const many: FormulaFunction[] = Array.from({ length: 10 }, (_, i) => ({
      name: `SU${i}`,
      aliases: [],
      category: "x",
      returns: "number",
      minArgs: 1,
      maxArgs: -1,
      description: `función ${i}`,
    }));
    const { area, type } = renderDialog("total", { functions: [...catalog, ...many] });
    type("{cantidad}+su");
    expect(options()).toEqual([
      "SUM · SUMA",
      ...Array.from({ length: 7 }, (_, i) => `SU${i}función ${i}`),
    ]);
    expect(fireEvent.keyDown(area(), { key: "Tab" })).toBe(false);
    expect(area().value).toBe("{cantidad}+SUM(");
    expect(area().selectionStart).toBe("{cantidad}+SUM(".length);
    // A function context with suggestions: Enter saves (here it cannot), it does not complete.
    type("{cantidad}+su");
    fireEvent.keyDown(area(), { key: "Enter" });
    expect(area().value).toBe("{cantidad}+su");
    // No suggestions: Tab is left to the browser.
    type("{cantidad}+1");
    expect(fireEvent.keyDown(area(), { key: "Tab" })).toBe(true);
    expect(fireEvent.keyDown(area(), { key: "Enter", shiftKey: true })).toBe(true);
  });

  it("a chip or a clicked suggestion goes in at the caret", () => {
    const { area, type } = renderDialog("nota");
    type("ROUND(,2)");
    area().setSelectionRange(6, 6);
    fireEvent.select(area());
    fireEvent.click(screen.getByRole("button", { name: "{precio}" }));
    expect(area().value).toBe("ROUND({precio},2)");
    expect(area().selectionStart).toBe(14);
    expect(document.activeElement).toBe(area());

    type("{p");
    fireEvent.click(screen.getByRole("option", { name: /precio/ }));
    expect(area().value).toBe("{precio}");
  });

  it.each([
    {
      label: "a formula cleared on a column that had one removes it",
      column: "total",
      text: "  ",
      status: "Sin fórmula: la columna se completará a mano.",
      savable: true,
      saved: undefined,
    },
    {
      label: "a column without formula cannot save an empty text",
      column: "nota",
      text: "",
      status: "Escribe una fórmula para validarla.",
      savable: false,
      saved: undefined,
    },
    {
      label: "an invalid formula shows its message",
      column: "nota",
      text: "{cantidad}+",
      status: "la fórmula está incompleta",
      savable: false,
      saved: undefined,
    },
    {
      label: "the key numbers itself",
      column: "id",
      text: "{cantidad}*2",
      status: "la clave primaria se numera sola, no puede tener fórmula",
      savable: false,
      saved: undefined,
    },
    {
      label: "a valid formula is stored normalised",
      column: "nota",
      text: '{Precio}&" €"',
      status: ' Fórmula válida= {precio}&" €"',
      savable: true,
      saved: '{precio}&" €"',
    },
  ])("$label", ({ column, text, status, savable, saved }) => {
    const dialog = renderDialog(column);
    dialog.type(text);
    expect(dialog.status()).toBe(status);
    expect(dialog.save().disabled).toBe(!savable);
    fireEvent.click(dialog.save());
    if (savable) {
      expect(dialog.target()).toBeNull();
      expect(dialog.rowOf(column)?.formula).toBe(saved);
      expect(Object.keys(dialog.rowOf(column) ?? {})).toEqual(
        saved === undefined ? ["fieldName", "type"] : ["fieldName", "type", "formula"],
      );
    } else {
      expect(dialog.target()).not.toBeNull();
      // Enter acts as the disabled button: nothing.
      fireEvent.keyDown(dialog.area(), { key: "Enter" });
      expect(dialog.target()).not.toBeNull();
    }
  });

  it("refuses a formula on a relation column drawn to another table", () => {
    const nodes = [
      tableNode("n1", "Pedidos", rows("id:integer", "cantidad:integer", "cliente:integer")),
      tableNode("n2", "clientes", rows("id:integer", "nombre")),
    ];
    const edges = [relationEdge("n1", "n2", { fromColumn: "cliente", toColumn: "id" })];
    const { type, status } = renderDialog("cliente", { nodes, edges });
    type("{cantidad}+1");
    expect(status()).toBe("una columna de relación se elige de una lista, no puede tener fórmula");
  });

  it("marks a valid formula unverified while the catalogue is missing, checks again when it arrives", () => {
    const { type, status, store } = renderDialog("nota", { functions: null });
    type("FOO({cantidad})");
    expect(status()).toBe(
      " Fórmula válida · funciones sin verificar (sin conexión)= FOO({cantidad})",
    );
    act(() => store.set(formulaCatalogAtom, catalog));
    expect(status()).toBe("la función FOO no existe en Excel o no está permitida");
  });

  it.each([
    ["from the later column", "b", "{a}*2", "las fórmulas forman un ciclo (a -> b -> a)"],
    [
      "in the middle of a longer cycle",
      "c",
      "{a}",
      "las fórmulas forman un ciclo (a -> b -> c -> a)",
    ],
  ])("refuses a formula that closes a cycle %s", (_label, column, text, message) => {
    const nodes = [
      tableNode("t1", "t", rows("a:integer={b}+1", "b:integer={c}", "c:integer", "d:integer={c}")),
    ];
    const dialog = renderDialog(column, { nodes });
    dialog.type(text);
    expect(dialog.status()).toBe(message);
    expect(dialog.save().disabled).toBe(true);
    // The same text on a column outside the cycle is fine.
    act(() => dialog.store.set(formulaEditorTargetAtom, { nodeId: "t1", fieldName: "d" }));
    dialog.type("{a}*2");
    expect(dialog.status()).toBe(" Fórmula válida= {a}*2");
  });

  it("Quitar fórmula removes it; Cancelar, Escape and the backdrop close without saving", () => {
    const { rowOf, target, store } = renderDialog("total");
    fireEvent.click(screen.getByRole("button", { name: "Quitar fórmula" }));
    expect(rowOf("total")?.formula).toBeUndefined();
    expect(target()).toBeNull();

    const reopen = () =>
      act(() => store.set(formulaEditorTargetAtom, { nodeId: "n1", fieldName: "cantidad" }));
    const closes = [
      () => fireEvent.click(screen.getByRole("button", { name: "Cancelar" })),
      () => fireEvent.keyDown(window, { key: "Escape" }),
      () => fireEvent.click(screen.getAllByTestId("modal-backdrop").at(-1) as HTMLElement),
    ];
    for (const close of closes) {
      reopen();
      expect(screen.queryByRole("button", { name: "Quitar fórmula" })).toBeNull();
      fireEvent.change(screen.getByRole("textbox", { name: "Fórmula" }), {
        target: { value: "{precio}*2" },
      });
      close();
      expect(target()).toBeNull();
      expect(rowOf("cantidad")?.formula).toBeUndefined();
    }
  });
});
