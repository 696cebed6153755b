import { describe, expect, it } from "vitest";
import { rows, tableNode } from "../testing/canvas";
import {
  canGenerateExcel,
  excelSentence,
  formulaCount,
  formulaIssueTarget,
  sheetNames,
} from "./excelDialogText";

const sentence = (relations: number, formulas: number) => {
  const { before, highlighted, after } = excelSentence(relations, formulas);
  return before + highlighted + after;
};

describe("the Excel dialog's description", () => {
  it.each([
    [
      0,
      0,
      "Se creara un Excel con una hoja por tabla, encabezados, validaciones por tipo, listas desplegables para las relaciones y las formulas que definas. Al terminar se descargara solo en la carpeta que elijas.",
    ],
    [
      1,
      1,
      "Se creara un Excel con una hoja por tabla, encabezados, validaciones por tipo, listas desplegables para las 1 relaciones y 1 formula. Al terminar se descargara solo en la carpeta que elijas.",
    ],
    [
      3,
      2,
      "Se creara un Excel con una hoja por tabla, encabezados, validaciones por tipo, listas desplegables para las 3 relaciones y 2 formulas. Al terminar se descargara solo en la carpeta que elijas.",
    ],
  ])("%i relations and %i formulas", (relations, formulas, text) => {
    expect(sentence(relations, formulas)).toBe(text);
    expect(excelSentence(relations, formulas).highlighted).toBe("una hoja por tabla");
  });

  it("counts formulas over all tables and names only the named tables", () => {
    const nodes = [
      tableNode("a", "ventas", rows("id:integer", "total:decimal={precio}*2", "nota= ")),
      tableNode("b", "  ", rows("x:integer={y}")),
      tableNode("c", "clientes", rows("nombre")),
    ];
    expect(formulaCount(nodes)).toBe(2);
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
