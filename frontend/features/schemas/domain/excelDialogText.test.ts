import { describe, expect, it } from "vitest";
import { relationEdge, rows, tableNode } from "../testing/canvas";
import { canvasToDefinition } from "./canvasToDefinition";
import {
  canGenerateExcel,
  excelSentence,
  formulaIssueTarget,
  sheetNames,
  templateContents,
} from "./excelDialogText";

const sentence = (dropDowns: number, formulas: number) => {
  const { before, highlighted, after } = excelSentence({ dropDowns, formulas });
  return before + highlighted + after;
};
const START = "Se creara un Excel con una hoja por tabla, encabezados";
const END = ". Al terminar se descargara solo en la carpeta que elijas.";

describe("the Excel dialog's description", () => {
  it.each([
    [0, 0, " y validaciones por tipo"],
    [1, 0, ", validaciones por tipo y una lista desplegable para la relacion"],
    [0, 1, ", validaciones por tipo y 1 formula"],
    [3, 2, ", validaciones por tipo, listas desplegables para las 3 relaciones y 2 formulas"],
  ])("%i drop-downs and %i formulas", (dropDowns, formulas, middle) => {
    expect(sentence(dropDowns, formulas)).toBe(START + middle + END);
    expect(excelSentence({ dropDowns, formulas }).highlighted).toBe("una hoja por tabla");
  });

  it("counts what the template will hold, not what the canvas shows", () => {
    const nodes = [
      tableNode("c", "clientes", rows("id:integer", "nombre", 'codigo={nombre}&"-"')),
      tableNode(
        "p",
        "pedidos",
        rows("id:integer={x}", "clientes_id:integer={id}", "total:decimal= "),
      ),
      tableNode("n", "notas", rows("texto")),
      tableNode("v", "ventas", rows("id:integer", "pedido_id:integer", "neto:decimal={id}*2")),
    ];
    const edges = [
      relationEdge("p", "c"), // pedidos.clientes_id -> clientes.id: a drop-down
      relationEdge("v", "p"), // ventas.pedido_id -> pedidos.id: a drop-down
      relationEdge("p", "n"), // no column names notas in pedidos, and notas has no id
      relationEdge("n", "c"), // nor clientes in notas
    ];
    // The formulas of pedidos' key and of its relation column are not written.
    expect(templateContents(canvasToDefinition(nodes, edges))).toEqual({
      dropDowns: 2,
      formulas: 2,
    });
    const twice = [...edges, relationEdge("c", "p")];
    expect(templateContents(canvasToDefinition(nodes, twice)).dropDowns).toBe(2);
  });

  it("names only the named tables as sheets", () => {
    const nodes = [
      tableNode("a", "ventas", rows("id:integer")),
      tableNode("b", "  ", rows("x:integer={y}")),
      tableNode("c", "clientes", rows("nombre")),
    ];
    expect(sheetNames(nodes)).toEqual(["ventas", "clientes"]);
  });
});

describe("when the template can be generated", () => {
  const ready = {
    hostAvailable: true,
    schemaOpen: true,
    sheets: 1,
    folder: "/tmp",
    formulaIssues: 0,
  };
  it.each([
    ["everything in place", {}, true],
    ["outside the desktop host", { hostAvailable: false }, false],
    ["without an open schema", { schemaOpen: false }, false],
    ["without a named table", { sheets: 0 }, false],
    ["with a blank folder", { folder: "  " }, false],
    ["with a formula problem", { formulaIssues: 1 }, false],
  ])("%s", (_, change, expected) => {
    expect(canGenerateExcel({ ...ready, ...change })).toBe(expected);
  });
});

describe("the column a formula problem opens", () => {
  const nodes = [
    tableNode("n1", "Ventas", rows("Cantidad:integer", "PrecioTotal:decimal={Cantidad}*2")),
  ];
  it.each([
    [
      "the exact name",
      { table: "Ventas", column: "PrecioTotal" },
      { nodeId: "n1", fieldName: "PrecioTotal" },
    ],
    [
      "a circle's lower-cased names",
      { table: " ventas ", column: "preciototal" },
      { nodeId: "n1", fieldName: "PrecioTotal" },
    ],
    ["an unknown table", { table: "compras", column: "total" }, null],
  ])("by %s", (_, place, expected) => {
    expect(formulaIssueTarget(nodes, { ...place, message: "m" })).toEqual(expected);
  });
});
