import { describe, expect, it } from "vitest";
import { SchemaValidator } from "./SchemaValidator";
import type { UncheckedDefinition } from "./schemaModel";

const validator = new SchemaValidator();

function table(name: unknown, ...columns: unknown[]) {
  return { name, columns: columns.map((column) => ({ name: column, type: "string" })) };
}

describe("structural check", () => {
  it.each<{ label: string; definition: UncheckedDefinition | null; errors: [string, string][] }>([
    {
      label: "no tables, even with relations: one issue and stop",
      definition: {
        tables: [],
        relations: [{ from_table: "a", from_column: "b", to_table: "c", to_column: "d" }],
      },
      errors: [["tables", "El esquema no tiene tablas"]],
    },
    {
      label: "tables missing or not a list",
      definition: { tables: { ventas: {} } },
      errors: [["tables", "El esquema no tiene tablas"]],
    },
    {
      label: "no definition at all",
      definition: null,
      errors: [["tables", "El esquema no tiene tablas"]],
    },
    {
      label: "the same name in another case",
      definition: { tables: [table("Ventas", "id"), table(" ventas ", "id")] },
      errors: [["table.ventas", 'La tabla "ventas" ya existe']],
    },
    {
      label: "a reserved table name; a column may use one",
      definition: { tables: [table(" Users ", "users")] },
      errors: [["table.Users", '"Users" es un nombre reservado']],
    },
    {
      label: "a repeated reserved name gets both issues",
      definition: { tables: [table("log"), table("LOG")] },
      errors: [
        ["table.log", '"log" es un nombre reservado'],
        ["table.LOG", 'La tabla "LOG" ya existe'],
        ["table.LOG", '"LOG" es un nombre reservado'],
      ],
    },
    {
      label: "a table without name: its duplicate columns are not looked at",
      definition: { tables: [table("  ", "a", "a"), { columns: [] }, null] },
      errors: [
        ["table.name", "Nombre de tabla requerido"],
        ["table.name", "Nombre de tabla requerido"],
        ["table.name", "Nombre de tabla requerido"],
      ],
    },
    {
      label: "column issues name the table as written and the column trimmed",
      definition: { tables: [table(" Clientes ", "Nombre", "", " nombre ", null, "email")] },
      errors: [
        ["column. Clientes ", "Nombre de columna requerido"],
        ["column. Clientes .nombre", 'La columna "nombre" ya existe en " Clientes "'],
        ["column. Clientes ", "Nombre de columna requerido"],
      ],
    },
    {
      label: "a table without a columns list is checked by name only",
      definition: { tables: [{ name: "ventas" }, { name: "pedidos", columns: "x" }] },
      errors: [],
    },
    {
      label: "column names repeat freely across tables",
      definition: { tables: [table("a", "id"), table("b", "id")] },
      errors: [],
    },
  ])("$label", ({ definition, errors }) => {
    const result = validator.validate(definition);
    expect(result.errors.map((issue) => [issue.field, issue.message])).toEqual(errors);
    expect(result.isValid).toBe(errors.length === 0);
  });
});
