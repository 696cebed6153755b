import { describe, expect, it } from "vitest";
import { rows } from "../../testing/canvas";
import { columnEntryOutcome, columnRenameOutcome, tableRenameOutcome } from "./columnEntry";

describe("columnEntryOutcome", () => {
  const existing = rows("nombre", "precio:decimal");

  it.each([
    ["a blank name cancels without a message", "   ", "string", { kind: "cancel" }],
    [
      "a new name is trimmed and added with its type",
      "  cantidad ",
      "integer",
      { kind: "add", row: { fieldName: "cantidad", type: "integer" } },
    ],
    [
      "a name taken in another case is refused",
      " Nombre",
      "string",
      { kind: "refuse", message: "Ya existe una fila con ese nombre en esta tabla" },
    ],
    [
      "a type the designer does not offer is refused",
      "fecha",
      "date",
      { kind: "refuse", message: "El tipo de campo no es válido" },
    ],
    [
      "the name is checked before the type",
      "PRECIO",
      "date",
      { kind: "refuse", message: "Ya existe una fila con ese nombre en esta tabla" },
    ],
  ])("%s", (_, name, type, outcome) => {
    expect(columnEntryOutcome(name, type, existing)).toEqual(outcome);
  });
});

describe("renaming in place", () => {
  const existing = rows("nombre", "precio:decimal");
  const refuse = (message: string) => ({ kind: "refuse", message });

  it.each([
    ["nombre", " nombre ", { kind: "cancel" }],
    ["nombre", " Nombre ", { kind: "rename", name: "Nombre" }],
    ["nombre", "cliente", { kind: "rename", name: "cliente" }],
    ["nombre", "PRECIO", refuse("Ya existe una fila con ese nombre en esta tabla")],
    ["nombre", "  ", refuse("Nombre de columna requerido")],
  ])("column %s to %j", (current, name, outcome) => {
    expect(columnRenameOutcome(name, current, existing)).toEqual(outcome);
  });

  it.each([
    ["Mi Servicio", "Mi Servicio ", { kind: "cancel" }],
    ["Mi Servicio", " ventas", { kind: "rename", name: "ventas" }],
    ["Mi Servicio", "", refuse("Nombre de tabla requerido")],
    ["Mi Servicio", "Users", refuse('"Users" es un nombre reservado')],
  ])("table %s to %j", (current, name, outcome) => {
    expect(tableRenameOutcome(name, current)).toEqual(outcome);
  });
});
